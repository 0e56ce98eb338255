// The conversion of whole declarations (modes 1 and 5), of receipts (3), of
// income from individuals (8) and of the carnê-leão file (10).
#include <algorithm>
#include <stdexcept>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/text_helpers.h"
#include "import/conversion.h"
#include "import/internal/convert_parts.h"
#include "import/internal/convert_util.h"

namespace dodu::import {
namespace {

using core::Decimal;
using internal::Int;
using internal::IsBlank;

// VAL() of a text: the run of digits it starts with, after blanks.
std::string LeadingDigits(std::string_view s) {
  // Blanks are skipped first, so an empty or all-blank text gives "" here, while blanks followed
  // by no digit give "0" below. Example: "  0042-7" keeps "0042", loses its leading zeros and
  // gives "42".
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  std::string out;
  for (size_t i = b; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) out += s[i];
  // When every digit is a zero, find_first_not_of gives npos and the min erases the whole run,
  // which the next line turns into "0".
  out.erase(0, std::min(out.find_first_not_of('0'), out.size()));
  return out.empty() ? "0" : out;
}

// Blanks are added on the left up to `width`. A longer text comes back whole and is never cut.
// Example: "42" at width 4 gives "  42".
std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string YesNoFlag(bool yes) { return yes ? "S" : "N"; }

// The refusal of a mode that writes only into a registered taxpayer.
std::string NotLocated(const std::string& name, const std::string& what) {
  // Trailing blanks of the fixed-width name are cut so the message has no gap after it. The whole
  // text then goes through Cp850.
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return core::Cp850("O contribuinte " + n + " não foi localizado em nenhum das pastas logo " +
                     "não será possível gravar " + what);
}

// Record 16 into the register fields.
void Identification(const DeclarationFile& file, ImportMode mode, const Existing& existing,
                    const ConversionInputs& in, TaxpayerPlan& plan) {
  // Both the identification record and the header `h` feed the register. `current` chooses between
  // the file's own values and the fixed starting values that a previous year's file gets.
  const ParsedRecord& id = file.identification;
  const bool current = file.exercise == Exercise::kCurrent;
  Row& reg = plan.register_fields;
  reg.Set("CPF", file.cpf()).Set("NOMECONTR", id.Text("NOMECONTR"));
  // A previous year's file always gives "N" here, as it does below for NOVOEND and E_INVALIDO.
  reg.Set("RETIFICA", current ? id.Text("RETIFICA") : std::string("N"));
  internal::CopyText(
      reg, id,
      {"TIPOEND", "ENDERECO", "CODMUNI", "NUMERO",   "COMPLEM", "BAIRRO",  "CEP",     "MUNICIPIO",
       "UF",      "CODPAIS",  "CODEMB",  "CPFCONJU", "EMAIL",   "NIT_TIT", "CONTACO", "TITULO",
       "REGPROF", "CDPRO",    "CODAT",   "DDDFAX",   "TELCELU", "AGENCIA", "BANCO",   "DEBITAUT"});
  // Only the state "EX" marks the address as abroad. The two flags are always opposite: "EX" gives
  // EBRASIL "N" and EXTERIOR "S".
  const bool abroad = id.Text("UF") == "EX";
  reg.Set("EBRASIL", YesNoFlag(!abroad)).Set("EXTERIOR", YesNoFlag(abroad));
  reg.Set("NASCIMENTO", id.DateOf("NASCIMENTO"));
  // Both lookups are optional callbacks of the inputs. When one is not set, the field is still
  // written, empty.
  reg.Set("OCUPACAO", in.occupation ? in.occupation(id.Text("CDPRO")) : std::string());
  reg.Set("DESCRAT", in.activity ? in.activity(id.Text("CODAT")) : std::string());
  reg.Set("NOVOEND", current ? id.Text("NOVOEND") : std::string("N"));
  reg.Set("E_INVALIDO", current ? id.Text("E_INVALIDO") : std::string("N"));
  reg.Set("PROCBRASIL", id.Text("PROCBRASIL"));
  // The flag is the inverse of COMPLETA: "S" gives "N", and anything else, blank included, gives
  // "S".
  reg.Set("USAPADRAO", YesNoFlag(id.Text("COMPLETA") != "S"));
  reg.Set("QTD_QUOTA", id.Number("QTD_QUOTA"));
  // A registered taxpayer whose file has no rural activity keeps his (and
  // the mark that he has one).
  if (!existing.registered) reg.Set("TEMRURAL", std::string("N"));
  // IMPRE and ORDEM are cleared on every import of a whole declaration.
  reg.Set("IMPRE", std::string()).Set("ORDEM", Int(0));
  // A blank value leaves DDDTEL out of the row. Otherwise its digits are right-aligned in four
  // places, so " 011" gives "  11".
  if (!IsBlank(id.Text("DDDTEL")))
    reg.Set("DDDTEL", RightAligned(LeadingDigits(id.Text("DDDTEL")), 4));
  if (!IsBlank(id.Text("TELEFO"))) {
    std::string phone = LeadingDigits(id.Text("TELEFO"));
    // Only the last nine digits are kept. A ten-digit "1234567890" keeps "234567890", and the cut
    // goes into the summary notes.
    if (phone.size() > 9) {
      plan.notes.push_back(core::Cp850("Telefone " + phone + " cortado nos últimos nove dígitos"));
      phone = phone.substr(phone.size() - 9);
    }
    reg.Set("TELEFO", RightAligned(phone, 9));
  }
  const DeclarationHeader& h = file.header;
  // For the current year the three receipt fields come from the header, except where the
  // identification carries its own number.
  if (current) {
    // The identification's own number replaces the header's.
    const std::string& own = id.Text("NRORECIBO");
    reg.Set("NRORECIBO", IsBlank(own) ? h.rectified_receipt : own);
    reg.Set("RECIBOATU", h.receipt);
    reg.Set("RECIBOANT",
            mode == ImportMode::kPrefilled ? id.Text("RECIBOANT") : h.previous_receipt);
  } else {
    // A previous year's file starts the taxpayer with these fixed values, and the file's own
    // receipt becomes RECIBOANT.
    reg.Set("ESTATUS", Int(1)).Set("TEM_USO", Int(0)).Set("TAM_USO", Int(0));
    reg.Set("I9_2", Decimal()).Set("I9_3", Decimal());
    reg.Set("I9_4", std::string("N")).Set("I9_5", std::string("N"));
    reg.Set("RECIBOANT", h.receipt);
  }
  // This runs after both branches, so a taxpayer with status 0 gets 1 whatever the year of the
  // file.
  if (existing.estatus == 0) reg.Set("ESTATUS", Int(1));
}

// Records 17, 19, 23, 30, 38, 39 and 87 into the declaration record.
void DeclarationRecord(const DeclarationFile& file, TaxpayerPlan& plan) {
  // Records are read in file order and each write replaces the last. Of two records that set one
  // field, the later one wins.
  Row& d = plan.declaration_fields;
  const bool current = file.exercise == Exercise::kCurrent;
  // The number of quotas chosen goes where the calculation reads it, so that
  // its quota rule keeps it instead of putting the largest number back.
  if (current) d.Set("QTD_QUOTA", file.identification.Number("QTD_QUOTA"));
  // These header marks are set before the loop, so a later record 30, 38 or 39 overrides DECFINAL
  // and DECSAIDA.
  if (file.header.kind == "ESPL")
    d.Set("DECFINAL", std::string("S")).Set("DECSAIDA", std::string("N"));
  if (file.header.kind == "SAID")
    d.Set("DECFINAL", std::string("N")).Set("DECSAIDA", std::string("S"));
  for (const ParsedRecord& rec : file.records) {
    const std::string_view t = rec.type();
    // The tax paid abroad goes where the calculation reads it (`IR_EXTER`),
    // which recomputes line 32 as the smaller of it and its limit.
    if (t == "17" && current) {
      internal::CopyNumber(d, rec, {"I13_31", "I13_33", "IR_EXTER"});
    } else if (t == "19" && current) {
      // The paying source's number goes into the register row, not the declaration row.
      plan.register_fields.Set("CGCPAGADOR", rec.Text("CGCPAGADOR"));
      internal::CopyNumber(d, rec, {"I13_32", "I13_31", "I13_33"});
      d.Set("IR_EXTER", rec.Number("I13_32"));
    } else if (t == "23" && current) {
      // Every record of the run is stored, the last one included.
      static constexpr std::pair<const char*, const char*> kCodes[] = {
          {"03", "I3_02"},     {"05", "I3_04GCPV"}, {"06", "I3_04UNIC"}, {"07", "I3_04REDU"},
          {"08", "I3_04EXTR"}, {"23", "I3_21"},     {"24", "I3_22"},     {"25", "I3_23"}};
      // Each record 23 carries one CODE and its AMOUNT, and a code missing from kCodes is dropped.
      // Codes 05 to 07 fill the same fields as record 87 types 5 to 7, so the later record wins.
      for (auto [code, field] : kCodes) {
        if (rec.Text("CODE") == code) d.Set(field, rec.Number("AMOUNT"));
      }
    } else if (t == "30" || t == "39") {
      internal::CopyText(d, rec, {"CPFINVENT", "NOMINVENT", "ENDINVENT"});
      d.Set("DECFINAL", std::string("N")).Set("DECSAIDA", YesNoFlag(t == "39"));
      if (t == "39")
        d.Set("DATASAIDA", rec.DateOf("DATASAIDA")).Set("DATADECIS", rec.DateOf("DATADECIS"));
    } else if (t == "38") {
      d.Set("ANOOBITO", rec.Number("ANOOBITO"));
      internal::CopyText(d, rec,
                         {"CPFINVENT", "NOMINVENT", "ENDINVENT", "NROPROCES", "VARACIVIL",
                          "COMARCA", "CNPJCARTO", "NOMECARTO", "MUNICARTO", "UFPROCES"});
      // Only "J" gives "S"; any other value, blank included, gives "N".
      d.Set("DECJUDI", YesNoFlag(rec.Text("DECJUDI") == "J"));
      d.Set("DATAPARTI", rec.DateOf("DATAPARTI")).Set("DATADECIS", rec.DateOf("DATADECIS"));
      d.Set("DATALAVRA", rec.DateOf("DATALAVRA"));
      internal::CopyNumber(d, rec, {"LIVRCARTO", "FOLHCARTO"});
      const bool second_death = rec.Text("MORTE2") == "1";
      d.Set("MORTE2", YesNoFlag(second_death));
      // INVCONJ can be "S" only when MORTE2 is. A "1" in INVCONJ alone gives "N".
      d.Set("INVCONJ", YesNoFlag(second_death && rec.Text("INVCONJ") == "1"));
      if (second_death) {
        // The spouse's CPF is the identification's: positions 447-456 of this
        // record are filler and 457 is the heir-half flag.
        d.Set("NOMCOMPA", rec.Text("NOMCOMPA"));
        d.Set("CPFCOMPA", file.identification.Text("CPFCONJU"));
      }
      d.Set("MEEIRO", YesNoFlag(rec.Text("MEEIRO") == "1"));
      // Record 38 ends with its own DECFINAL "S", over anything the header or an earlier record
      // set.
      d.Set("DECFINAL", std::string("S")).Set("DECSAIDA", std::string("N"));
    } else if (t == "87" && current) {
      // Type 5, for example, writes INFORMED to I3_04GCPV and CARRIED to I3_04GCPVC. Any other
      // TYPE writes nothing.
      static constexpr std::pair<int, const char*> kTypes[] = {
          {5, "I3_04GCPV"}, {6, "I3_04UNIC"}, {7, "I3_04REDU"}};
      for (auto [type, field] : kTypes) {
        if (rec.Int("TYPE") != type) continue;
        d.Set(field, rec.Number("INFORMED")).Set(std::string(field) + "C", rec.Number("CARRIED"));
      }
    }
  }
}

// The summary's note of a kind of rows the file does not carry, which the
// taxpayer keeps as they were.
void KeptNote(const char* what, TaxpayerPlan& plan) {
  plan.notes.push_back(core::Cp850(std::string("Mantidos os dados de ") + what +
                                   " já existentes: o arquivo não os tem"));
}

// These are the kinds of rows named in the kept-data notes of the modes below.
constexpr const char* kGainsKind = "ganho de capital";
constexpr const char* kStatementsKind = "renda variável";
constexpr const char* kRuralKind = "atividade rural";

// Register fields of a mode that brings one kind of rows only.
void PartialRegister(const DeclarationFile& file, const Existing& existing, TaxpayerPlan& plan) {
  plan.cpf = file.cpf();
  plan.name = file.identification.Text("NOMECONTR");
  plan.register_fields.Set("CPF", plan.cpf).Set("NOMECONTR", plan.name);
  if (existing.estatus == 0) plan.register_fields.Set("ESTATUS", Int(1));
}

}  // namespace

static Result<TaxpayerPlan> ConvertDeclarationUnchecked(const DeclarationFile& file,
                                                        ImportMode mode, const Existing& existing,
                                                        const ConversionInputs& in) {
  // A previous year's file can only start a new taxpayer, so a registered one is refused before
  // anything is built.
  if (file.exercise == Exercise::kPrevious && existing.registered) {
    return Status::Invalid(
        core::Cp850("O contribuinte já existe: a declaração do ano anterior "
                    "só inicia um contribuinte novo"));
  }
  TaxpayerPlan plan;
  plan.cpf = file.cpf();
  plan.name = file.identification.Text("NOMECONTR");
  Identification(file, mode, existing, in, plan);
  // These two values go into declaration_new_fields, a row apart from the declaration_fields that
  // the next call fills.
  plan.declaration_new_fields.Set("INDALERTA", Int(10)).Set("SO_REC", true);
  DeclarationRecord(file, plan);

  std::vector<Row>& income = plan.replace[kIncomeTable];
  internal::ConvertIncome(file, mode, income);
  // The monthly lines of records 22 and 49 build the carnê-leão tables only in
  // fill mode 1; left in typed-totals mode the taxpayer would keep his old grid.
  if (!file.OfType("22").empty() || !file.OfType("49").empty()) {
    plan.declaration_fields.Set("CAL_AUTO", Int(1));
  }
  // The people conversion fills three tables at once and may add summary notes.
  internal::ConvertPeople(file, in, plan.replace[kPeopleTable], plan.replace[kPaymentTable],
                          plan.replace[kShareTable], plan.notes);
  std::vector<Row>& assets = plan.replace[kAssetTable];
  internal::ConvertAssets(file, in, assets);
  internal::ConvertDebts(file, plan.replace[kDebtTable]);
  // The estimate reads the asset rows built just above, so it must come after ConvertAssets.
  // DESPNAO is twelve times the monthly amount, so 150.00 a month gives 1800.00.
  UpkeepEstimate upkeep = EstimateUpkeep(plan.cpf, assets, in.upkeep_description);
  plan.replace[kUpkeepTable] = std::move(upkeep.rows);
  plan.declaration_fields.Set("DESPNAO", upkeep.monthly * Int(12));
  // This runs only once both the asset rows and the people rows exist.
  MarkAssets(assets, plan.replace[kPeopleTable]);
  // Each of these three converters reports whether the file had its kind of rows. The rural and
  // gains converters can also fail, and then the whole plan is dropped.
  const bool statements = internal::ConvertVariableIncome(file, plan);
  DODU_ASSIGN_OR_RETURN(bool rural, internal::ConvertRural(file, in.dollar_rate, plan));
  DODU_ASSIGN_OR_RETURN(bool gains, internal::ConvertGains(file, plan.name, plan));
  // Only a registered taxpayer gets a note for each missing kind, since a new one has nothing to
  // keep.
  if (existing.registered) {
    if (!gains) KeptNote(kGainsKind, plan);
    if (!statements) KeptNote(kStatementsKind, plan);
    if (!rural) KeptNote(kRuralKind, plan);
  }
  return plan;
}

static Result<TaxpayerPlan> ConvertGainsOnlyUnchecked(const DeclarationFile& file,
                                                      const Existing& existing,
                                                      const ConversionInputs& in) {
  if (file.exercise == Exercise::kPrevious) {
    return Status::Invalid(
        core::Cp850("Os ganhos de capital só são importados do arquivo de 2020"));
  }
  TaxpayerPlan plan;
  PartialRegister(file, existing, plan);
  // The result is false when the file has no record 60 to 75, which gives NotFound below.
  DODU_ASSIGN_OR_RETURN(bool gains, internal::ConvertGains(file, plan.name, plan));
  if (!gains) return Status::NotFound(core::Cp850("Esse contribuinte não tem ganho de capital"));
  // An unregistered taxpayer goes on only when the confirm callback is set and answers yes.
  // Otherwise the gains already converted are dropped with the plan.
  if (!existing.registered &&
      !(in.confirm &&
        in.confirm({core::Cp850("O contribuinte não foi localizado em nenhum das pastas "),
                    core::Cp850("indicadas. Cria assim mesmo com um cadastro incompleto?   ")}))) {
    return Status::NotFound(
        core::Cp850("O contribuinte " + plan.name + " não está no cadastro. Nada foi gravado."));
  }
  // Both notes are added even for a new taxpayer created after the confirmation.
  KeptNote(kStatementsKind, plan);
  KeptNote(kRuralKind, plan);
  return plan;
}

static Result<TaxpayerPlan> ConvertRuralOnlyUnchecked(const DeclarationFile& file,
                                                      const Existing& existing,
                                                      const ConversionInputs& in) {
  // Record 50 must be present. Unlike the gains mode, neither the year of the file nor the
  // register is checked here.
  if (file.OfType("50").empty()) {
    return Status::NotFound(core::Cp850("Esse contribuinte não tem Atividade Rural"));
  }
  TaxpayerPlan plan;
  PartialRegister(file, existing, plan);
  // Only the status is used. The bool of what was found is not read, since record 50 was already
  // checked.
  DODU_RETURN_IF_ERROR(internal::ConvertRural(file, in.dollar_rate, plan).status());
  KeptNote(kGainsKind, plan);
  KeptNote(kStatementsKind, plan);
  return plan;
}

static Result<TaxpayerPlan> ConvertRuralBookUnchecked(const RuralBookFile& file,
                                                      const Existing& existing) {
  (void)existing;
  // `existing` is not read. The plan asks for a registered taxpayer through register_must_exist
  // and carries the message to show when there is none.
  TaxpayerPlan plan;
  plan.cpf = file.first.Text("CPF");
  plan.name = file.first.Text("NOMECONTR");
  plan.register_must_exist = true;
  plan.missing_message = NotLocated(plan.name, "o livro caixa");
  internal::ConvertRuralBookRows(file, plan);
  return plan;
}

static Result<TaxpayerPlan> ConvertReceiptsUnchecked(const DeclarationFile& file,
                                                     const ReceiptFile* receipt,
                                                     const Existing& existing) {
  (void)existing;
  TaxpayerPlan plan;
  plan.cpf = file.cpf();
  plan.name = file.identification.Text("NOMECONTR");
  plan.register_must_exist = true;
  plan.missing_message = NotLocated(plan.name, "o número do recibo");
  Row& reg = plan.register_fields;
  const DeclarationHeader& h = file.header;
  // A previous year's file gives only RECIBOANT and no receipt notes.
  if (file.exercise == Exercise::kPrevious) {
    reg.Set("RECIBOANT", h.receipt);
    return plan;
  }
  reg.Set("RECIBOATU", h.receipt).Set("RECIBOANT", h.previous_receipt);
  reg.Set("NRORECIBO", h.rectified_receipt);
  // Without a receipt file, only the header's three numbers are written.
  if (receipt == nullptr) return plan;
  std::vector<Row>& notes = plan.append[kNoteTable];
  // Each note becomes a row of the notes table with CODERR 0, appended to the rows already there.
  auto note = [&](const std::string& text) {
    Row r;
    r.Set("CPF", plan.cpf).Set("OBSERV", text).Set("CODERR", Int(0));
    notes.push_back(std::move(r));
  };
  for (const ParsedRecord& r : receipt->records) {
    if (r.type() == "RC") {
      reg.Set("DENTREGA", r.DateOf("DENTREGA"));
    } else if (r.type() == "NC" && r.Int("COUNT") > 0) {
      // The picture pads the amount with blanks, which are cut from both ends before it goes into
      // the text.
      std::string fine = core::Transform(r.Number("FINE"), "@Ez 999,999,999.99");
      fine.erase(0, std::min(fine.find_first_not_of(' '), fine.size()));
      while (!fine.empty() && fine.back() == ' ') fine.pop_back();
      const int months = r.Int("MONTHS");
      // Months under ten get a leading zero, so 7 reads "07", while 12 stays "12".
      note("Existe multa de R$ " + fine + " datado de " + r.DateOf("DATE").ToDmy() + " com " +
           (months < 10 ? "0" : "") + std::to_string(months) + " meses de atraso");
    } else if (r.type() == "VC") {
      const int n = r.Int("NRETIF");
      // NRETIF 0 gives RETIFICA an empty text, not "N".
      reg.Set("RETIFICA", std::string(n > 0 ? "S" : "")).Set("NRETIF", Int(n));
      const std::string& pending = r.Text("PENDING");
      // Positions 1 to 5 of PENDING are flags. The i-th names the year 2020 - i, right-aligned in
      // ten places, and a shorter PENDING simply has fewer flags.
      for (int i = 1; i <= 5; ++i) {
        if (pending.size() >= static_cast<size_t>(i) && pending[i - 1] == '1') {
          note("Existe pendencia na declaracao de " + RightAligned(std::to_string(2020 - i), 10));
        }
      }
      if (r.Text("DEBT") == "1") {
        note("Existe Debito pendente na Receita Federal em " + r.DateOf("DATE").ToDmy());
      }
      if (r.Text("REFUND") == "1") {
        note("Existe Saldo de Restituicao na Receita nao resgatado em " + r.DateOf("DATE").ToDmy());
      }
    }
  }
  for (const std::string& m : receipt->messages) {
    // Messages are cut into notes of up to 75 characters. A 160-character message gives notes of
    // 75, 75 and 10, and an empty one gives none.
    for (size_t at = 0; at < m.size(); at += 75) note(m.substr(at, 75));
  }
  return plan;
}

static Result<TaxpayerPlan> ConvertIndividualsUnchecked(const DeclarationFile& file,
                                                        const Existing& existing) {
  (void)existing;
  if (file.exercise == Exercise::kPrevious) {
    return Status::Invalid(core::Cp850("Essa opção é valida só para o ANO 2020"));
  }
  TaxpayerPlan plan;
  plan.cpf = file.cpf();
  plan.name = file.identification.Text("NOMECONTR");
  plan.register_must_exist = true;
  plan.missing_message = NotLocated(plan.name, "os rendimentos");
  std::vector<Row>& lines = plan.append[kIncomeTable];
  // All records 22 go to ConvertMonthly together, while each record 49 becomes one line of its
  // own.
  std::vector<const ParsedRecord*> monthly = file.OfType("22");
  bool any = !monthly.empty();
  if (!monthly.empty()) internal::ConvertMonthly(plan.cpf, monthly, lines);
  for (const ParsedRecord* r : file.OfType("49")) {
    lines.push_back(internal::CashBookWork(plan.cpf, *r));
    any = true;
  }
  // A file with neither kind of record gives NotFound rather than an empty plan.
  if (!any) {
    return Status::NotFound(core::Cp850("Esse contribuinte não tem Rendimento de Pessoa Física"));
  }
  plan.declaration_fields.Set("CAL_AUTO", Int(1)).Set("SO_REC", true);
  plan.declaration_only_if_present = true;
  return plan;
}

static Result<TaxpayerPlan> ConvertLeaoUnchecked(const LeaoFile& file, const Existing& existing) {
  (void)existing;
  TaxpayerPlan plan;
  plan.cpf = file.first.Text("CPF");
  plan.name = file.first.Text("NOMECONTR");
  plan.register_must_exist = true;
  plan.missing_message = NotLocated(plan.name, "o livro caixa");
  // CODAT is always "11" in this mode, whatever the file carries.
  plan.register_fields.Set("CDPRO", file.first.Text("CDPRO"))
      .Set("REGPROF", file.first.Text("REGPROF"))
      .Set("CODAT", std::string("11"));
  plan.declaration_fields.Set("CAL_AUTO", Int(1)).Set("SO_REC", true);
  plan.declaration_only_if_present = true;
  std::vector<Row>& lines = plan.append[kIncomeTable];
  // The n-th month record is month n. Each amount goes to the column of its
  // kind, so that income abroad gets its yearly line and the cash-book
  // expenses their lines per month, as from the declaration file.
  internal::MonthlyGrid grid;
  static constexpr const char* kFields[6] = {"RENT", "OTHER", "BOOK", "ABROAD", "INSS", "PAID"};
  // Month record m, counted from 0, is added as month m + 1. kFields and kColumns are read by the
  // same index c, so their orders must match: index 2 is BOOK, the cash-book expenses.
  for (size_t m = 0; m < file.months.size(); ++m) {
    for (int c = 0; c < 6; ++c)
      grid.Add(c, static_cast<int>(m) + 1, file.months[m].Number(kFields[c]));
  }
  static const internal::GridColumn kColumns[6] = {
      {"Rendimento de Alugueis", "F", true, "C", "A"},
      {"Outros Rendimentos", "F", true, "C", "O"},
      {"Despesas livro caixa", "L", true, "D", ""},
      {"Rendimentos do Exterior", "E", false, "", ""},
      {"INSS", "P", false, "", ""},
      {"Receita Federal", "I", false, "", ""},
  };
  if (grid.any) internal::WriteGrid(plan.cpf, grid, kColumns, true, lines);
  for (const ParsedRecord& w : file.works) {
    const int month = w.Int("MONTH");
    // Layouts without DAY date the work on the first of the month.
    const int day = w.layout().Find("DAY") ? w.Int("DAY") : 1;
    // Months below ten take the longer prefix so the month has two digits: month 3 gives I1_403
    // and month 11 gives I1_411.
    const std::string mm = (month < 10 ? "I1_40" : "I1_4") + std::to_string(month);
    Row r;
    r.Set("CPF", plan.cpf).Set("I1_1", std::string("F"));
    r.Set("I1_2", "Trabalho em " + core::TrazMes(month).value_or(""));
    r.Set("I1_3", w.Text("I1_3"));
    // I1_40 is left empty when it only repeats I1_3.
    r.Set("I1_40", w.Text("I1_40") == w.Text("I1_3") ? std::string() : w.Text("I1_40"));
    r.Set("I1_4", w.Number("AMOUNT")).Set(mm, w.Number("AMOUNT"));
    r.Set("DT_LC", *core::Date::FromYmd(2019, month, day));
    r.Set("I1_11", std::string("S")).Set("I1_41", std::string("T")).Set("TIPOCR", std::string("C"));
    lines.push_back(std::move(r));
  }
  return plan;
}

namespace {

// Sums of many amounts of a damaged or absurd file can leave the range of the
// numbers: that file is refused like any other value out of its field.
template <typename F>
Result<TaxpayerPlan> Guarded(F&& f) {
  try {
    // Only overflow_error is turned into a status; any other exception passes on to the caller.
    return f();
  } catch (const std::overflow_error&) {
    return Status::Invalid(core::Cp850("Valores do arquivo fora do limite. Nada foi gravado."));
  }
}

}  // namespace

Result<TaxpayerPlan> ConvertDeclaration(const DeclarationFile& file, ImportMode mode,
                                        const Existing& existing, const ConversionInputs& in) {
  // Each public entry point runs its unchecked conversion inside Guarded, so an overflow anywhere
  // gives that status and no plan.
  return Guarded([&] { return ConvertDeclarationUnchecked(file, mode, existing, in); });
}

Result<TaxpayerPlan> ConvertGainsOnly(const DeclarationFile& file, const Existing& existing,
                                      const ConversionInputs& in) {
  return Guarded([&] { return ConvertGainsOnlyUnchecked(file, existing, in); });
}

Result<TaxpayerPlan> ConvertRuralOnly(const DeclarationFile& file, const Existing& existing,
                                      const ConversionInputs& in) {
  return Guarded([&] { return ConvertRuralOnlyUnchecked(file, existing, in); });
}

Result<TaxpayerPlan> ConvertRuralBook(const RuralBookFile& file, const Existing& existing) {
  return Guarded([&] { return ConvertRuralBookUnchecked(file, existing); });
}

Result<TaxpayerPlan> ConvertReceipts(const DeclarationFile& file, const ReceiptFile* receipt,
                                     const Existing& existing) {
  return Guarded([&] { return ConvertReceiptsUnchecked(file, receipt, existing); });
}

Result<TaxpayerPlan> ConvertIndividuals(const DeclarationFile& file, const Existing& existing) {
  return Guarded([&] { return ConvertIndividualsUnchecked(file, existing); });
}

Result<TaxpayerPlan> ConvertLeao(const LeaoFile& file, const Existing& existing) {
  return Guarded([&] { return ConvertLeaoUnchecked(file, existing); });
}

}  // namespace dodu::import
