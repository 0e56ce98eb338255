// Page 3 of the declaration printout: assets, debts, the spouse's figures and
// the administrator of an estate that is not final.
#include <algorithm>

#include "core/picture.h"
#include "housekeeping/asset_pass.h"
#include "print/folha_writer.h"

namespace dodu::print::folha {
namespace {

constexpr int kDescCol = 12;
constexpr size_t kAssetDescWidth = 36;
constexpr size_t kDebtDescWidth = 21;
// Used for the continuation lines of debt descriptions. Asset descriptions keep 36 columns on
// every line.
constexpr size_t kWrapWidth = 66;

// Rows of a list table in their line order (`key`), record order among equals.
std::vector<const VariableMap*> InLineOrder(const std::vector<VariableMap>& rows,
                                            const char* key) {
  std::vector<const VariableMap*> r;
  for (const VariableMap& m : rows) r.push_back(&m);
  std::stable_sort(r.begin(), r.end(), [key](const VariableMap* a, const VariableMap* b) {
    return NumOf(*a, key) < NumOf(*b, key);
  });
  return r;
}

// A description in lines of at most `first` characters for the first line and
// `width` for the others, broken at blanks where a word allows it.
std::vector<std::string> Wrap(std::string_view text, size_t first, size_t width) {
  // Example: "APARTAMENTO CENTRO 2" with a first width of 12 is cut at the blank at index 11,
  // which gives "APARTAMENTO" and then "CENTRO 2".
  std::vector<std::string> lines;
  std::string rest = Trim(text);
  while (!rest.empty()) {
    const size_t w = lines.empty() ? first : width;
    if (rest.size() <= w) {
      lines.push_back(rest);
      break;
    }
    size_t cut = rest.rfind(' ', w);
    // A word longer than the width, or text with no blank in reach, is cut at the width itself.
    if (cut == std::string::npos || cut == 0) cut = w;
    lines.push_back(Trim(rest.substr(0, cut)));
    rest = Trim(rest.substr(cut));
  }
  // Empty text still gives one empty line, so callers can always read element 0.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

void Extra(Block& w, const std::string& label, const std::string& value) {
  if (Trim(value).empty()) return;
  w.Next(kDescCol, label + " " + Trim(value));
}

void Extra2(Block& w, const std::string& l1, const std::string& v1, const std::string& l2,
            const std::string& v2) {
  // When the first value is empty, the second pair moves to the description column, or nothing
  // prints if that value is empty too.
  if (Trim(v1).empty()) return Extra(w, l2, v2);
  w.Next(kDescCol, l1 + " " + Trim(v1));
  // The second pair goes at column 44, or one column past the first pair when that is longer.
  if (!Trim(v2).empty()) w.At(std::max(44, w.col() + 1), l2 + " " + Trim(v2));
}

std::string DmyOrBlank(const core::Date& d) { return d.IsBlank() ? "" : d.ToDmy(); }

// The extra data of an asset by its code.
void AssetDetails(Block& w, const VariableMap& a) {
  // The asset code decides which extra fields print. Codes not matched below fall to a plain CNPJ
  // line.
  const int code = IntOf(a, "I7_5");
  if (code >= 11 && code <= 19) {
    Extra(w, "NIRF:", TextOf(a, "REG_NIRF"));
    Extra2(w, "LOGRADOURO", TextOf(a, "ENDEIMO"), "NRO.", TextOf(a, "NUMIMO"));
    Extra2(w, "COMPL.", TextOf(a, "COMPIMO"), "BAIRRO", TextOf(a, "BAIRIMO"));
    Extra2(w, "MUNICIPIO", TextOf(a, "MUNICIMO"), "UF", TextOf(a, "UFIMO"));
    Extra2(w, "CEP:", core::Transform(Trim(TextOf(a, "CEPIMO")), "@R 99999-999"), "Nro. IPTU",
           TextOf(a, "REG_IPTU"));
    const std::string area = NumOf(a, "AREAIMO").IsZero()
                                 ? std::string()
                                 : Trim(core::Transform(NumOf(a, "AREAIMO"), "@E 9,999,999.9")) +
                                       " " + Trim(TextOf(a, "UNIDADE"));
    Extra2(w, "Data Aquisicao", DmyOrBlank(DateOf(a, "DATA_IMO")), "AREA", area);
    // The REGISTRADO line prints only when REGISTRO holds any text, and the registry office and
    // registration number print only when the flag is set.
    if (!Trim(TextOf(a, "REGISTRO")).empty()) {
      const bool registered = FlagOf(a, "REGISTRO");
      w.Next(kDescCol, std::string("REGISTRADO ") + (registered ? "Sim" : "Nao"));
      if (registered) {
        Extra(w, "Nome do Cartorio:", TextOf(a, "CARTORIO"));
        Extra(w, "Matricula:", TextOf(a, "MATRICU"));
      }
    }
  } else if (code == 21) {
    Extra2(w, "Nro. do Renavam:", TextOf(a, "RENAVAM"), "Data Aquisicao:",
           DmyOrBlank(DateOf(a, "DATA_IMO")));
  } else if (code == 22) {
    Extra(w, "Nro. do Registro da Aeronave:", TextOf(a, "REG_AVI"));
  } else if (code == 23) {
    Extra(w, "Nro. do Registro da Embarcacao:", TextOf(a, "REG_BAR"));
  } else if (code >= 31 && code <= 39) {
    Extra(w, "CNPJ da Empresa:", Document(TextOf(a, "CPF_CNPJ")));
  } else if (code == 41 || code == 61) {
    std::string account = Trim(TextOf(a, "CONTABAN"));
    // The check digit is joined to the account number with a hyphen only when present.
    if (!Trim(TextOf(a, "DVBAN")).empty()) account += "-" + Trim(TextOf(a, "DVBAN"));
    Extra(w, "Banco:", TextOf(a, "NROBANCO"));
    Extra2(w, "Agencia:", TextOf(a, "AGENCBAN"), "Conta:", account);
    Extra(w, "CNPJ:", Document(TextOf(a, "CPF_CNPJ")));
  } else if (code == 51 || code == 52) {
    Extra(w, "CPF ou CNPJ do Devedor:", Document(TextOf(a, "CPF_CNPJ")));
  } else {
    Extra(w, "CNPJ:", Document(TextOf(a, "CPF_CNPJ")));
  }
}

// The heirs' or co-owners' shares of a property (table 20 rows of its number).
void Shares(Block& w, const DeclarationData& d, const VariableMap& a) {
  const int property = IntOf(a, "I7_6");
  // An asset whose I7_6 is 0 lists no shares.
  if (property == 0) return;
  bool first = true;
  for (const VariableMap& s : d.Rows(20)) {
    // Only table 20 rows whose REFEREN matches this asset's I7_6 and whose percent is nonzero
    // print. The header row is written before the first such row.
    if (IntOf(s, "REFEREN") != property || NumOf(s, "PERCENT").IsZero()) continue;
    if (first) {
      w.Next(kDescCol, "Nome                                       CPF/CNPJ            %Participacao");
      first = false;
    }
    w.Next(kDescCol, Fit(TextOf(s, "NOMEDEPEN"), 41));
    w.At(kDescCol + 43, Fit(Document(TextOf(s, "CPFHERDE")), 19));
    w.At(kDescCol + 63, core::Transform(NumOf(s, "PERCENT"), "@E 999.99"));
  }
}

void Spouse(Writer& w) {
  w.PulaPag(9);
  w.Next(0, "INFORMACOES DO CONJUGE");
  w.Next(0, w.Div1());
  // CONJPAD "N" and "S" choose between two layouts. Any other value prints "Sem informacoes", and
  // both layouts read the result from I9_2.
  const std::string model = Trim(w.Text("CONJPAD"));
  if (model == "N") {
    w.Item("Base de calculo", w.Num("I13_1C"));
    w.Item("Total do imposto pago", w.Num("I13_4C"));
    w.Item("Rendimentos Isentos e nao-tributaveis", w.Num("I13_2C"));
    w.Item("Rendimentos sujeitos a tributacao exclusiva", w.Num("I13_3C"));
    w.Item("RESULTADO", w.Num("I9_2"));
  } else if (model == "S") {
    w.Item("Base de calculo do imposto devido", w.Num("I13_1C"));
    w.Item("Imposto retido na Fonte", w.Num("I13_4C"));
    w.Item("Carne-leao e imposto complementar", w.Num("I13_5C"));
    w.Item("Rendimentos Isentos e nao-tributaveis", w.Num("I13_2C"));
    w.Item("Rendimentos sujeitos a tributacao exclusiva (inclusive 13ro)", w.Num("I13_3C"));
    w.Item("RESULTADO", w.Num("I9_2"));
  } else {
    w.Next(0, "Sem informacoes");
  }
}

}  // namespace

void RascBens(Writer& w) {
  w.PulaPag(10);
  w.assets = {};
  w.AssetsHeading();
  const FolhaOptions& o = w.options();
  // Page set 8 filters assets: choice 2 by the code range first..last, and choice 3 by pending
  // status.
  const bool by_code = o.page_set == 8 && o.asset_choice == 2;
  const bool pending = o.page_set == 8 && o.asset_choice == 3;
  // Lines before the first item number belong to no item: none is pending.
  bool any = false, chosen = !pending;
  for (const VariableMap* a : InLineOrder(w.data().Rows(4), "I7_0")) {
    if (by_code || pending) {
      // A line without an item number belongs to the item above it.
      if (IntOf(*a, "I7_1") != 0) {
        const int code = IntOf(*a, "I7_5");
        chosen = pending ? housekeeping::AssetPending(*a)
                         : code >= o.first_code && code <= o.last_code;
      }
      if (!chosen) continue;
    }
    any = true;
    const Decimal previous = NumOf(*a, "I7_3"), current = NumOf(*a, "I7_4");
    const std::vector<std::string> desc =
        Wrap(TextOf(*a, "I7_2"), kAssetDescWidth, kAssetDescWidth);
    // The item is built in a Block first, so its row count is known before room is asked on the
    // sheet.
    Block b;
    if (IntOf(*a, "I7_1") != 0) {
      b.Next(0, core::Transform(NumOf(*a, "I7_1"), "999"));
      b.At(6, core::Transform(NumOf(*a, "I7_5"), "@Z 999"));
      b.At(kDescCol, Fit(desc[0], kAssetDescWidth));
    } else {
      // A line without an item number goes on with the item above.
      b.Next(kDescCol, Fit(desc[0], kAssetDescWidth));
    }
    b.At(kValueCol2, Money(previous));
    b.At(kValueCol, Money(current));
    for (size_t i = 1; i < desc.size(); ++i) b.Next(kDescCol, desc[i]);
    if (IntOf(*a, "I7_1") != 0) {
      b.Next(kDescCol, FlagOf(*a, "I7_7") ? "Pais: " + Trim(TextOf(*a, "I7_8"))
                                          : std::string("Pais: 105 BRASIL"));
      AssetDetails(b, *a);
      Shares(b, w.data(), *a);
    }
    // The subtotal so far goes before the item when it starts a new sheet.
    w.Room(kAssets, b.rows());
    // The totals are added after Room, so a subtotal written at a sheet break leaves out this
    // item.
    w.assets[0] += previous;
    w.assets[1] += current;
    b.WriteTo(w);
  }
  if (!any) {
    // The message depends on which filter left the list empty.
    w.Next(0, by_code   ? "Sem Bens na condicao pedida! "
              : pending ? "Sem Bens com pendencia!"
                        : "Sem Bens na declaracao ");
    return;
  }
  w.Next(0, w.Div1());
  w.Next(0, "TOTAL ");
  w.At(kValueCol2, Money(w.assets[0]));
  w.At(kValueCol, Money(w.assets[1]));
}

void RascDiv(Writer& w) {
  w.PulaPag(10);
  w.debts = {};
  w.DebtsHeading();
  bool any = false;
  for (const VariableMap* d : InLineOrder(w.data().Rows(5), "I8_0")) {
    any = true;
    const Decimal previous = NumOf(*d, "I8_3"), current = NumOf(*d, "I8_4"),
                  paid = NumOf(*d, "I8_7");
    // A debt description has 21 columns on its first line and 66 on its continuation lines.
    const std::vector<std::string> desc = Wrap(TextOf(*d, "I8_2"), kDebtDescWidth, kWrapWidth);
    Block b;
    if (IntOf(*d, "I8_1") != 0) {
      b.Next(0, core::Transform(NumOf(*d, "I8_1"), "999"));
      b.At(6, core::Transform(NumOf(*d, "I8_5"), "@Z 999"));
      b.At(kDescCol, Fit(desc[0], kDebtDescWidth));
    } else {
      b.Next(kDescCol, Fit(desc[0], kDebtDescWidth));
    }
    // Three value columns: the previous balance at 34, the current balance, and the amount paid.
    b.At(34, Money(previous));
    b.At(kValueCol2, Money(current));
    b.At(kValueCol, Money(paid));
    for (size_t i = 1; i < desc.size(); ++i) b.Next(kDescCol, desc[i]);
    // Same order as for assets: room is asked for the whole block before its values join the
    // totals.
    w.Room(kDebts, b.rows());
    w.debts[0] += previous;
    w.debts[1] += current;
    w.debts[2] += paid;
    b.WriteTo(w);
  }
  if (!any) {
    w.Next(0, "Sem informacoes");
    return;
  }
  w.Next(0, w.Div1());
  w.Next(0, "TOTAL ");
  w.At(34, Money(w.debts[0]));
  w.At(kValueCol2, Money(w.debts[1]));
  w.At(kValueCol, Money(w.debts[2]));
}

void Page3(Writer& w) {
  w.FreshPage();
  w.Header(kNoSection);
  RascBens(w);
  RascDiv(w);
  Spouse(w);
  // An estate that is not yet final names its administrator.
  if (!w.FinalEstate() && !w.Exit() && !Trim(w.Text("CPFINVENT")).empty()) {
    w.PulaPag(5);
    w.Next(0, "DECLARACAO DE ESPOLIO ");
    w.Next(0, w.Div1());
    w.Next(0, "CPF do inventariante: " + Document(w.Text("CPFINVENT")));
    w.Next(0, "Nome Inventariante: " + Trim(w.Text("NOMINVENT")));
    w.Next(0, "Endereco do inventariante: " + Trim(w.Text("ENDINVENT")));
  }
  w.EndPage();
}

}  // namespace dodu::print::folha
