// Records 60 to 75: the capital gains (table 07, `TIPO_BEM` 1, 2, 3 and 5)
// and their cost items and share movements (table 08). Each gain of records
// 61 to 63 takes the next gain number and is found again by its reference
// (34-36) by the records that complete it.
#include <cstdio>
#include <map>

#include "core/codepage.h"
#include "core/id_format.h"
#include "gains/buyers.h"
#include "gains/gain.h"
#include "gains/totals.h"
#include "import/internal/convert_parts.h"
#include "import/internal/convert_util.h"

namespace dodu::import::internal {
namespace {

using core::Decimal;

// Each entry is one row of an operation-code table. `nature` is the code stored in CODNATUR and
// `text` is the description stored in NATUOPER.
struct Nature {
  int code;  // the file's operation code
  int nature;
  const char* text;
};

// Record 61's operation codes.
constexpr Nature kPropertyNatures[] = {
    {1, 1, "Venda"},
    {9, 1, "Venda"},
    {2, 11, "Permuta com Recebime.de Torna"},
    {3, 2, "Desapropriacao"},
    {4, 3, "Dacao em pagamento"},
    {5, 5, "Outras Doacoes"},
    {6, 6, "Procuracao em Causa Propria"},
    {7, 7, "Promessa de Compra e Venda"},
    {8, 8, "Cessao de direitos/Creditos"},
    {10, 9, "Outros"},
    {11, 10, "Dissolucao Sociedade Conjugal"},
    {12, 12, "Transmisao Causa Mortis"},
    {13, 4, "Doacao em Adianta.da Legitima"},
};

// Record 62's operation codes.
constexpr Nature kMovableNatures[] = {
    {1, 1, "Venda"},
    {2, 1, "Venda"},
    {3, 2, "Desapropriacao"},
    {4, 3, "Dacao em pagamento"},
    {5, 5, "Outras Doacoes"},
    {6, 6, "Procuracao em Causa Propria"},
    {7, 7, "Promessa de Compra e Venda"},
    {8, 8, "Cessao de Direitos/Credito"},
    {9, 12, "Resgate Aplicacao Financeira"},
    {10, 10, "Outros"},
    {11, 9, "Dissolucao Sociedade Conjugal"},
    {12, 11, "Transmissão causa mortis"},
    {13, 13, "Credito de Juros de Aplicacao"},
    {14, 14, "Alienacao de Acoes em Bolsa"},
    {15, 15, "Alienacao de Acoes em Balcao"},
};

// Record 63's kinds of participation: TIPOPART and the nature.
struct Participation {
  char letter;
  int tipopart;
  int nature;
};
// Each letter maps to a TIPOPART and a nature from 1 to 7. The nature, less one, indexes
// kParticipationTexts, so both arrays must keep seven entries in step.
constexpr Participation kParticipations[] = {{'A', 1, 1}, {'Q', 3, 2}, {'F', 3, 3}, {'P', 4, 4},
                                             {'C', 1, 5}, {'E', 1, 6}, {'O', 1, 7}};
constexpr const char* kParticipationTexts[] = {"Acoes",
                                               "Quotas",
                                               "FII (Fundo Inves.Imobiliario)",
                                               "Fundos de Inves.Participacoes",
                                               "FI.Cotas de Inv.Fundos Partic",
                                               "FInves em Empresas Emergentes",
                                               "Outros"};

// The kind of share of records 73 as the cost rows name it.
constexpr const char* kShareLots[] = {"Acao P.Nominativa", "Acao O.Nominativa", "Quotas           ",
                                      "Outros          "};

// The text goes through Cp850 and is padded with blanks to 29 characters. A longer text keeps its
// length.
std::string DescriptionPadded(std::string_view text) {
  std::string s = core::Cp850(std::string(text));
  if (s.size() < 29) s.resize(29, ' ');
  return s;
}

// The result is "S" only on an exact match with `yes`, which is "1" by default. A blank or any
// other value gives "N".
std::string YesIf(const ParsedRecord& r, std::string_view field, std::string_view yes = "1") {
  return r.Text(field) == yes ? "S" : "N";
}

// The month is appended as two digits, so ("DIA_REC", 3) gives "DIA_REC03".
std::string MonthSuffixed(const char* name, int m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02d", name, m);
  return buf;
}

// Only ASCII a to z change; every other byte stays as it is.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Blanks are cut from both ends, and an all-blank text becomes empty.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// One reader serves one conversion. It writes gain rows and cost rows straight into the plan's
// replace tables and keeps the numbers it has handed out. It also keeps the references of accepted
// sales and carries the open share run and the current currency from one record to the next.
class GainReader {
 public:
  GainReader(const DeclarationFile& file, const std::string& name, TaxpayerPlan& plan)
      : file_(file),
        name_(name),
        plan_(plan),
        current_(file.exercise == Exercise::kCurrent),
        gains_(plan.replace[kGainTable]),
        costs_(plan.replace[kGainCostTable]) {}

  // Records come in file order, and records 64 to 72 look their gain up by reference, so they only
  // reach a sale that came before them. Records 60, 67 to 69 and 75 are passed over.
  Status Run() {
    for (const ParsedRecord& r : file_.records) {
      const std::string_view t = r.type();
      if (t == "61" || t == "62" || t == "63") {
        DODU_RETURN_IF_ERROR(Sale(r));
      } else if (t == "64") {
        Foreign(r);
      } else if (t == "65") {
        DODU_RETURN_IF_ERROR(Buyer(r));
      } else if (t == "66") {
        Cost(r);
      } else if ((t == "70" || t == "71" || t == "72") && current_) {
        Instalment(r);
      } else if (t == "73") {
        Shares(r);
      } else if (t == "74") {
        DODU_RETURN_IF_ERROR(Currency(r));
      }
    }
    // The last share run has no following reference to close it, so it is closed here.
    CloseShares();
    return Status::Ok();
  }

 private:
  // The next gain number; kInvalid past 99 as the gain screen refuses it.
  Result<int> NextNumber() {
    // A number counts as taken once it is pushed into taken_, for sales of records 61 to 63 and
    // currencies of record 74 alike. When no number is free, the lines of the message are joined
    // with blanks into one error.
    std::optional<int> n = gains::FirstFreeNumber(taken_);
    if (!n) {
      std::string text;
      for (const std::string& line : gains::NoFreeNumberMessage()) text += line + " ";
      return Status::Invalid(Trimmed(text));
    }
    gains::Gain g;
    g.bem_nro = *n;
    taken_.push_back(g);
    return *n;
  }

  // The gain of reference `ref` (the first with that REFIRPF); nullptr when none.
  Row* ByReference(const std::string& ref) {
    // Only rows with REFIRPF are looked at, so the currency gains of record 74 are never found.
    // With duplicate references, the first gain wins.
    for (Row& g : gains_) {
      if (g.Get("REFIRPF") != nullptr && g.TextOf("REFIRPF") == ref) return &g;
    }
    return nullptr;
  }
  // The reference's position in the list, its gain number; 0 when absent.
  int Position(const std::string& ref) const {
    // Positions count from 1 over references_ in the order sales were accepted. With a duplicate
    // reference, the first position is given.
    for (size_t i = 0; i < references_.size(); ++i) {
      if (references_[i] == ref) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  // An unknown code leaves CODNATUR and NATUOPER unset and adds a note naming the gain in two
  // digits, such as "Ganho 03".
  void SetNature(Row& g, int code, std::span<const Nature> table) {
    for (const Nature& n : table) {
      if (n.code == code) {
        g.Set("CODNATUR", Int(n.nature)).Set("NATUOPER", DescriptionPadded(n.text));
        return;
      }
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d",
                  static_cast<int>(g.NumberOf("BEM_NRO").ToScaled(0)));
    plan_.notes.push_back(core::Cp850("Ganho " + std::string(number) + ": natureza da operação " +
                                      std::to_string(code) + " não encontrada"));
  }

  Status Sale(const ParsedRecord& r) {
    const std::string_view t = r.type();
    const bool future = !r.DateOf("DATA_PAR").IsBlank();
    // A record 61 is dropped when STATUS is "0". For a previous year's file, it is also dropped
    // when DATA_PAR is filled.
    if (t == "61" && (r.Text("STATUS") == "0" || (!current_ && future))) return Status::Ok();
    // Records 62 and 63 are dropped only for a previous year's file, when VEN_PRAZO is "0" or
    // DATA_PAR is filled. A dropped sale takes no number or reference, so its later records find
    // no gain.
    if (t != "61" && !current_ && (r.Text("VEN_PRAZO") == "0" || future)) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(int number, NextNumber());
    const std::string ref = r.Text("REF");
    // The reference is pushed only after NextNumber succeeds, so a failure leaves references_
    // unchanged.
    references_.push_back(ref);
    Row g;
    g.Set("CPF", file_.cpf()).Set("BEM_NRO", Int(number)).Set("RVAR_NRO", Int(0));
    g.Set("NRO_ITEM", Int(0)).Set("REFIRPF", ref);
    Decimal received = r.Number("RECEIVED");
    Decimal taxable;
    const Decimal zero;
    if (t == "61") {
      g.Set("TIPO_BEM", Int(gains::kRealEstate));
      CopyText(g, r,
               {"CPFALIEN", "ESPC_BEM", "RUAIMO", "ENDEIMO", "NUMIMO", "COMPIMO", "BAIRIMO",
                "CEPIMO", "MUNICIMO", "UFIMO"});
      g.Set("DATA_ADQ", r.DateOf("DATA_ADQ")).Set("CUS_ATUAL", r.Number("CUS_ATUAL"));
      for (const char* f : {"PARCOMPRA", "PEQ_VALOR", "OUTRAVEN", "USA_ART31"})
        g.Set(f, YesIf(r, f));
      // The flag is inverted: "1" gives "N" and anything else gives "S".
      g.Set("UNIC_IMOV", std::string(r.Text("UNIC_IMOV") == "1" ? "N" : "S"));
      g.Set("VAL_PARTE", r.Number("VAL_PARTE"));
      // USU_440 is "S" when VAL_PARTE is zero or negative.
      g.Set("USU_440", std::string(r.Number("VAL_PARTE") > zero ? "N" : "S"));
      SetNature(g, r.Int("OPER"), kPropertyNatures);
      g.Set("VEN_PRAZO", YesIf(r, "VEN_PRAZO"));
      Decimal corr = r.Number("CORR_ANTE");
      // For a previous year's file, AT696 joins the amount received and AT709 joins the earlier
      // correction.
      if (!current_) {
        received += r.Number("AT696");
        corr += r.Number("AT709");
      }
      g.Set("CORR_ANTE", corr).Set("GANHOAN", r.Number("GANHOAN"));
      taxable = r.Number("TAXABLE");
      // The taxable gain goes to GAN_TRIP for a sale with VEN_PRAZO "S" and to GAN_TRIV otherwise.
      g.Set(g.TextOf("VEN_PRAZO") == "S" ? "GAN_TRIP" : "GAN_TRIV", taxable);
      CopyNumber(g, r, {"VAL_IMPOSV", "PERIMP"});
      g.Set("VAL_IMPOSP", current_ ? r.Number("VAL_IMPOSP") : zero);
      g.Set("IMPPAGO", current_ ? r.Number("IMPPAGO") : zero);
      g.Set("VAL_NAOTRI", current_ ? r.Number("VAL_NAOTRI") : zero);
      g.Set("VAL_TRIBU", current_ ? r.Number("VAL_TRIBU") : zero);
      g.Set("VAL_RECOL", current_ ? r.Number("AT696") : zero);
    } else if (t == "62") {
      g.Set("TIPO_BEM", Int(gains::kMovable));
      CopyText(g, r, {"CPFALIEN", "ESPC_BEM"});
      g.Set("BEMBRASIL", YesIf(r, "STATUS")).Set("SUJREG", YesIf(r, "SUJREG"));
      g.Set("DATA_ADQ", r.DateOf("DATA_ADQ")).Set("CUS_ATUAL", r.Number("CUS_ATUAL"));
      g.Set("PEQ_VALOR", YesIf(r, "PEQ_VALOR"));
      int code = r.Int("OPER");
      // Without an operation code, the code is chosen from the description in capitals, tried in
      // order: "JUROS" gives 13, then "BOLSA" gives 14, "BALCAO" gives 15, and anything else gives
      // 11.
      if (code == 0) {
        const std::string what = Upper(r.Text("ESPC_BEM"));
        code = what.find("JUROS") != std::string::npos    ? 13
               : what.find("BOLSA") != std::string::npos  ? 14
               : what.find("BALCAO") != std::string::npos ? 15
                                                          : 11;
      }
      SetNature(g, code, kMovableNatures);
      g.Set("VEN_PRAZO", YesIf(r, "VEN_PRAZO"));
      Decimal gain = r.Number("GANHOAN");
      Decimal corr = r.Number("CORR_ANTE");
      // For a previous year's file, GAN_TRIV, AT446 and AT459 are added to the gain, the amount
      // received and the correction.
      if (!current_) {
        gain += r.Number("GAN_TRIV");
        received += r.Number("AT446");
        corr += r.Number("AT459");
      }
      g.Set("GANHOAN", gain).Set("CORR_ANTE", corr);
      taxable = r.Number("GAN_TRIV");
      CopyNumber(g, r, {"GAN_TRIV", "PERIMP", "VAL_IMPOSV"});
      g.Set("IMPPAGO", current_ ? r.Number("IMPPAGO") : zero);
      g.Set("VAL_NAOTRI", current_ ? r.Number("VAL_NAOTRI") : zero);
      g.Set("VAL_TRIBU", current_ ? r.Number("VAL_TRIBU") : zero);
      if (code == 9 || code == 13 || code == 14) {
        // The taxpayer is the buyer: a redemption or interest of his own.
        g.Set("CPFADQ", file_.cpf()).Set("NOME_ADQ", name_);
        g.Set("DATA_ADQ", r.DateOf("DATA_ALI"));
      }
    } else {
      g.Set("TIPO_BEM", Int(gains::kParticipation));
      g.Set("CPFALIEN", file_.cpf());
      CopyText(g, r, {"ESPC_BEM", "CGC_SOCIE", "CID_SOCIE", "EST_SOCIE"});
      const int oper = r.Int("OPER");
      // 11 gives 4, 12 gives 2, 13 gives 3, and any other code gives 1.
      g.Set("COD_OPER", Int(oper == 11 ? 4 : oper == 12 ? 2 : oper == 13 ? 3 : 1));
      const std::string& part = r.Text("PART");
      // PART must be exactly one letter. An unknown letter leaves TIPOPART, CODNATUR and NATUOPER
      // unset, with no note.
      for (const Participation& p : kParticipations) {
        if (part.size() == 1 && part[0] == p.letter) {
          g.Set("TIPOPART", Int(p.tipopart)).Set("CODNATUR", Int(p.nature));
          g.Set("NATUOPER", DescriptionPadded(kParticipationTexts[p.nature - 1]));
        }
      }
      g.Set("VEN_PRAZO", YesIf(r, "VEN_PRAZO")).Set("PEQ_VALOR", YesIf(r, "PEQ_VALOR"));
      Decimal gain = r.Number("GANHOAN");
      // For a previous year's file, AT591 joins the gain and AT665 joins the amount received.
      if (!current_) {
        gain += r.Number("AT591");
        received += r.Number("AT665");
      }
      g.Set("GANHOAN", gain);
      taxable = r.Number("GAN_TRIV");
      CopyNumber(g, r, {"CUS_ATUAL", "GAN_TRIV", "CORR_ANTE", "PERIMP", "VAL_IMPOSV", "IMP_DIFE"});
      g.Set("GAN_TRIP", current_ ? r.Number("AT591") : zero);
      g.Set("VAL_IMPOSP", current_ ? r.Number("VAL_IMPOSV") : zero);
      g.Set("LEI_11083", current_ ? r.Number("LEI_11083") : zero);
      g.Set("IMPPAGO", current_ ? r.Number("IMPPAGO") : zero);
      g.Set("VAL_RECOL", current_ ? r.Number("AT665") : zero);
    }
    const Decimal sale = r.Number("VAL_ALI");
    const Decimal corrected = r.Number("VAL_CORR");
    const core::Date sold = r.DateOf("DATA_ALI");
    g.Set("DATA_ALI", sold).Set("VAL_ALI", sale).Set("VAL_CORR", corrected);
    g.Set("DATA_PAR", r.DateOf("DATA_PAR"));
    // A sale whose year is before kBaseYear is marked as earlier, and a blank date never is. Its
    // VAL_DIFE is the sale less the amount received, so 1000 sold and 400 received give 600.
    const bool earlier = !sold.IsBlank() && sold.year() < gains::kBaseYear;
    g.Set("VENDAANT", std::string(earlier ? "S" : "N"));
    g.Set("VAL_ANTE", earlier ? sale : zero).Set("VAL_DIFE", earlier ? sale - received : zero);
    // The result is worked to eight places, rounded half away from zero, then cut to six by
    // Despreza. Example: taxable 250, sale 1000 and corrected 500 give 250 × 100 / 500 = 50.
    const Decimal percent =
        (taxable * Int(100)).Div(sale - corrected, 8, core::Rounding::kHalfAwayFromZero);
    g.Set("PER_TRI", percent.Despreza(6));
    gains_.push_back(std::move(g));
    return Status::Ok();
  }

  // Only records 64 with STATUS "2" are read, and one whose reference matches no gain is ignored.
  void Foreign(const ParsedRecord& r) {
    if (r.Text("STATUS") != "2") return;
    Row* g = ByReference(r.Text("REF"));
    if (g == nullptr) return;
    CopyNumber(*g, r,
               {"DOLARVEN", "VALALIUS", "VAL_CORR", "VAL_TRIBU", "DOLARAQU", "AQUI_BR", "AQUI_US",
                "IMP_PAGEX"});
    g->Set("CODEXTE", r.Text("CODEXTE"));
  }

  Status Buyer(const ParsedRecord& r) {
    Row* g = ByReference(r.Text("REF"));
    if (g == nullptr) return Status::Ok();
    std::string number = Trimmed(r.Text("NUMBER"));
    std::string name = Trimmed(r.Text("NAME"));
    // A blank NUMBER stands for the taxpayer: his CPF formatted by PoePonto, and his name.
    if (number.empty()) {
      number = Trimmed(core::PoePonto(file_.cpf(), 0));
      name = Trimmed(name_);
    }
    // Buyers pile up as "number,name," after those already in CPFNOME, so a second buyer turns
    // "A,X," into "A,X,B,Y,".
    const std::string list = Trimmed(g->TextOf("CPFNOME")) + number + "," + name + ",";
    // A list wider than kBuyersListWidth stops the whole conversion with the check's message and
    // the line of this record.
    if (list.size() > gains::kBuyersListWidth) {
      const gains::BuyersCheck check = gains::CheckBuyersList(list);
      std::string text;
      for (const std::string& line : check.message) text += line + " ";
      return Status::Invalid("linha " + std::to_string(r.line()) +
                             ", registro 65: " + Trimmed(text));
    }
    // MAISDE1 becomes "S" as soon as any buyer is added, the first one included.
    g->Set("CPFNOME", list).Set("MAISDE1", std::string("S"));
    return Status::Ok();
  }

  void Cost(const ParsedRecord& r) {
    Row c;
    // The cost row is kept even when its reference matches no sale, with BEM_NRO 0.
    c.Set("CPF", file_.cpf()).Set("BEM_NRO", Int(Position(r.Text("REF")))).Set("RVAR_NRO", Int(0));
    c.Set("DATA_CUST", r.DateOf("DATA_CUST"));
    CopyNumber(c, r, {"VALOR_CUST", "PER_CUST", "CUST_UNI", "PER_RED", "PER_RED1", "PER_RED2"});
    costs_.push_back(std::move(c));
  }

  void Instalment(const ParsedRecord& r) {
    const std::string_view t = r.type();
    // Record 70 counts only with STATUS "2", and record 72 is skipped for KIND 5.
    if (t == "70" && r.Text("STATUS") != "2") return;
    if (t == "72" && r.Int("KIND") == 5) return;
    Row* g = ByReference(r.Text("REF"));
    if (g == nullptr) return;
    const int m = r.Int("MONTH");
    // Each amount goes to its field with the month in two digits, so MONTH 5 writes IMP_PAG05.
    auto put = [&](const char* field, const Decimal& v) { g->Set(MonthSuffixed(field, m), v); };
    put("DIA_REC", r.Number("DAY"));
    if (t == "70") {
      for (const char* f : {"REC_USA", "VAL_COR", "VAL_TRI", "IMP_DEV", "IMP_LEI", "IMP_PAG"})
        put(f, r.Number(f));
    } else if (t == "71") {
      for (const char* f : {"REC_MES", "VAL_COR", "VAL_A31", "VAL_TRI", "IMP_DEV", "IMP_PAG"})
        put(f, r.Number(f));
    } else {
      for (const char* f : {"VAL_COR", "IMP_LEI", "IMP_PAG"}) put(f, r.Number(f));
      // KIND 3 puts RECEIVED in REC_USA and copies VAL_USA, with REC_MES zero. Any other kind puts
      // RECEIVED in REC_MES and zeroes the two dollar fields.
      const bool dollars = r.Int("KIND") == 3;
      put("REC_USA", dollars ? r.Number("RECEIVED") : Decimal());
      put("VAL_USA", dollars ? r.Number("VAL_USA") : Decimal());
      put("REC_MES", dollars ? Decimal() : r.Number("RECEIVED"));
    }
  }

  // Records 73: a running balance per reference, closed when the reference
  // changes and after the last.
  struct ShareRun {
    std::string ref;
    Decimal balance;
    Row last;  // the previous movement's cost row
  };

  void Shares(const ParsedRecord& r) {
    const std::string ref = r.Text("REF");
    // A change of reference closes the open run. The same reference seen again after another one
    // starts a new run from a balance of zero.
    if (shares_ && shares_->ref != ref) CloseShares();
    if (!shares_) shares_ = ShareRun{ref, Decimal(), Row()};
    // QUANTITY is added with its sign, so 100 then -30 leave a balance of 70.
    shares_->balance += r.Number("QUANTITY");
    core::Date moved;
    if (Row* g = ByReference(ref)) {
      g->Set("MOV_ACAO", shares_->balance).Set("CM_PONDER", r.Number("CM_PONDER"));
      // The movement is dated with the gain's DATA_ALI when that cell holds a date, and with a
      // default Date otherwise.
      if (const Cell* d = g->Get("DATA_ALI");
          d != nullptr && std::holds_alternative<core::Date>(*d))
        moved = std::get<core::Date>(*d);
    }
    const int kind = r.Int("KIND");
    Row c;
    c.Set("CPF", file_.cpf()).Set("RVAR_NRO", Int(0)).Set("TIPO_OPER", Int(2));
    c.Set("TIPO_ACAO", Int(kind)).Set("MOV_ACAO", r.Number("QUANTITY"));
    c.Set("SALDO_ACAO", shares_->balance).Set("CM_PONDER", r.Number("CM_PONDER"));
    c.Set("VALOR_CUST", r.Number("COST")).Set("BEM_NRO", Int(Position(ref)));
    c.Set("DATA_CUST", moved);
    // KIND 1 to 4 names the lot from kShareLots; any other kind leaves it empty.
    c.Set("LOTE", std::string(kind >= 1 && kind <= 4 ? kShareLots[kind - 1] : ""));
    shares_->last = c;
    costs_.push_back(std::move(c));
  }

  void CloseShares() {
    if (!shares_) return;
    // A run that ends with shares left adds one more row: a copy of the last movement with
    // TIPO_OPER 3, moving the whole balance to zero at no cost. A balance of 70 gives MOV_ACAO 70
    // and SALDO_ACAO 0, and a zero or negative balance adds nothing.
    if (shares_->balance > Decimal()) {
      Row c = shares_->last;
      c.Set("TIPO_OPER", Int(3)).Set("MOV_ACAO", shares_->balance);
      c.Set("SALDO_ACAO", Decimal()).Set("VALOR_CUST", Decimal());
      costs_.push_back(std::move(c));
    }
    shares_.reset();
  }

  // Records 74: foreign currency in cash. Each currency takes a gain number of
  // its own.
  Status Currency(const ParsedRecord& r) {
    const std::string currency = r.Text("CURRENCY");
    // Consecutive records of one currency share a number. A currency that comes back after another
    // takes a new number.
    if (!currency_number_ || currency != currency_) {
      DODU_ASSIGN_OR_RETURN(int n, NextNumber());
      currency_number_ = n;
      currency_ = currency;
    }
    const int oper = r.Int("OPER");
    Row c;
    c.Set("CPF", file_.cpf()).Set("BEM_NRO", Int(*currency_number_)).Set("RVAR_NRO", Int(0));
    c.Set("DATA_CUST", r.DateOf("DATA_CUST")).Set("CM_PONDER", r.Number("CM_PONDER"));
    c.Set("SALDO_ACAO", r.Number("BALANCE")).Set("TIPO_OPER", Int(oper));
    c.Set("LOTE", r.Text("LOTE"));
    // Only OPER 3 adds a gain row, of kind kCurrency and with no REFIRPF. Its cost row moves MOVED
    // and has no VALOR_CUST.
    if (oper == 3) {
      Row g;
      g.Set("CPF", file_.cpf()).Set("CPFALIEN", r.Text("CPFALIEN"));
      g.Set("BEM_NRO", Int(*currency_number_)).Set("RVAR_NRO", Int(0));
      g.Set("TIPO_BEM", Int(gains::kCurrency)).Set("NRO_ITEM", Int(0));
      g.Set("CPFADQ", r.Text("CPFADQ")).Set("NOME_ADQ", r.Text("NOME_ADQ"));
      g.Set("NATUOPER", currency).Set("ESPC_BEM", currency);
      g.Set("VAL_ALI", r.Number("VAL_ALI")).Set("CUS_ATUAL", r.Number("CUS_ATUAL"));
      gains_.push_back(std::move(g));
      c.Set("MOV_ACAO", r.Number("MOVED"));
    } else if (oper == 1) {
      // OPER 1 moves the whole BALANCE at COST_BOUGHT; any other OPER moves MOVED at VAL_ALI.
      c.Set("MOV_ACAO", r.Number("BALANCE")).Set("VALOR_CUST", r.Number("COST_BOUGHT"));
    } else {
      c.Set("MOV_ACAO", r.Number("MOVED")).Set("VALOR_CUST", r.Number("VAL_ALI"));
    }
    costs_.push_back(std::move(c));
    return Status::Ok();
  }

  const DeclarationFile& file_;
  const std::string& name_;
  TaxpayerPlan& plan_;
  const bool current_;
  // gains_ and costs_ refer to the plan's replace tables, so every row written here is already in
  // the plan.
  std::vector<Row>& gains_;
  std::vector<Row>& costs_;
  std::vector<gains::Gain> taken_;
  std::vector<std::string> references_;
  std::optional<ShareRun> shares_;
  std::optional<int> currency_number_;
  std::string currency_;
};

}  // namespace

Result<bool> ConvertGains(const DeclarationFile& file, const std::string& taxpayer_name,
                          TaxpayerPlan& plan) {
  bool any = false;
  for (const ParsedRecord& r : file.records) {
    // Any record whose type falls between "60" and "75", compared as text, makes the file count as
    // having gains, even if every sale is later dropped.
    if (r.type() >= "60" && r.type() <= "75") any = true;
  }
  if (!any) return false;
  // The four TIPO_BEM kinds, written as text, are listed in replaced_kinds for the gain table, and
  // RVAR_NRO "0" is listed for the cost table.
  std::vector<Row>& kinds = plan.replaced_kinds[kGainTable];
  for (int kind : {gains::kRealEstate, gains::kMovable, gains::kParticipation, gains::kCurrency}) {
    kinds.push_back(Row().Set("TIPO_BEM", std::to_string(kind)));
  }
  plan.replaced_kinds[kGainCostTable].push_back(Row().Set("RVAR_NRO", std::string("0")));
  plan.replace[kGainCostTable];
  GainReader reader(file, taxpayer_name, plan);
  // If the reader fails, its status goes back to the caller instead of true.
  DODU_RETURN_IF_ERROR(reader.Run());
  return true;
}

}  // namespace dodu::import::internal
