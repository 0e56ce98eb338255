/*
 * Runs the declaration check on the open declaration and records what it finds. RunConference
 * reads the warning codes of table 54 and gathers the check's input from the session's variables,
 * the hooks' donation limits and the work copies. It takes the spouse's CPF from the people when
 * the register has none, runs the stages with a status line for each, and turns every finding into
 * a warning line. The asset marks and removed payments go into the work copies, and the lines go
 * into the work copy of table 11 (and, from the main menu, into the shared table 11). A main-menu
 * run then saves if the check changed anything and discards the session; only after that are the
 * counts, the final status line and the message shown.
 */
#include "declaration/conference.h"

#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/picture.h"
#include "declaration/internal/values.h"
#include "declaration/record_fields.h"
#include "declaration/session.h"
#include "declaration/vars.h"
#include "housekeeping/checks.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/replace.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "store/workarea.h"
#include "tax/exercise.h"

namespace dodu::declaration {
namespace {

using housekeeping::Finding;
using internal::TrimBlanks;

// Counted in characters, not bytes, by CutUtf8.
constexpr size_t kObservWidth = 75;
// A record number above this is written as 0 in REGIS.
constexpr int kLastListedRecord = 999;

// The first `width` characters of a UTF-8 text.
std::string CutUtf8(const std::string& text, size_t width) {
  // Each pass takes one character: a decoded sequence moves pos past all its bytes, so a multibyte
  // character is never split. For example, cutting "Atenção" to 5 gives "Atenç", six bytes long.
  size_t pos = 0, count = 0;
  while (pos < text.size() && count < width) {
    if (!core::DecodeUtf8(text, pos)) ++pos;  // a stray byte counts as one character
    ++count;
  }
  // A text of width characters or fewer comes back whole.
  return text.substr(0, pos);
}

// Builds one table-11 record for a line, with OBSERV converted to code page 850. The severity is
// not stored; it is found again from table 54 through CODERR.
Result<store::Record> LineRecord(const store::Table& table, const std::string& cpf,
                                 const WarningLine& line) {
  store::Record r = table.BlankRecord();
  DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
  DODU_RETURN_IF_ERROR(r.PutText("OBSERV", core::Utf8ToCp850(line.observ)));
  DODU_RETURN_IF_ERROR(r.PutNumber("CODERR", core::Decimal::FromInt(line.code)));
  DODU_RETURN_IF_ERROR(r.PutNumber("PAGINA", core::Decimal::FromInt(line.screen)));
  DODU_RETURN_IF_ERROR(r.PutNumber("REGIS", core::Decimal::FromInt(line.record)));
  DODU_RETURN_IF_ERROR(r.PutNumber("OPCIR", core::Decimal::FromInt(line.option)));
  DODU_RETURN_IF_ERROR(r.PutNumber("COLUN", core::Decimal::FromInt(line.column)));
  return r;
}

// The taxpayer's records of `table` after the check: its personal notes as
// they were, then the new lines.
Result<std::vector<store::Record>> ReplacementOf(store::Table& table, const std::string& cpf,
                                                 const std::vector<WarningLine>& lines) {
  // Deleted records are left out. Of the live ones, only this taxpayer's notes (CODERR 0) are
  // kept, ahead of the new lines, and other taxpayers' records are not included.
  DODU_ASSIGN_OR_RETURN(std::vector<store::Record> live, store::LiveRecords(table));
  std::vector<store::Record> out;
  for (store::Record& r : live) {
    if (store::TextOr(r, "CPF") == cpf && store::IntOr(r, "CODERR") == 0)
      out.push_back(std::move(r));
  }
  for (const WarningLine& line : lines) {
    DODU_ASSIGN_OR_RETURN(store::Record r, LineRecord(table, cpf, line));
    out.push_back(std::move(r));
  }
  return out;
}

// The work copy: the taxpayer's findings marked deleted (a save writes back
// only live records), the new lines appended, the copy left at its top.
Status WriteIntoWorkCopy(store::WorkArea& area, const std::string& cpf,
                         const std::vector<WarningLine>& lines) {
  store::Table& table = area.table();
  // Records are numbered from 1. Every live record with a non-zero code is marked deleted,
  // whatever its CPF, while notes (code 0) stay live.
  DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{n}));
    if (!r.deleted() && store::IntOr(r, "CODERR") != 0)
      DODU_RETURN_IF_ERROR(table.SetDeleted(store::RecNo{n}, true));
  }
  for (const WarningLine& line : lines) {
    DODU_ASSIGN_OR_RETURN(store::Record r, LineRecord(table, cpf, line));
    DODU_RETURN_IF_ERROR(table.Append(r).status());
  }
  // Leaves the copy positioned at its top after the appends.
  return area.Top();
}

// The shared table 11, opened alone for the run: the taxpayer's records
// replaced in place. Nothing else of the table is read or written.
Status WriteIntoSharedTable(store::OpenerContext& ctx, store::WorkAreas& areas,
                            const std::string& cpf, const std::vector<WarningLine>& lines) {
  // The current selection and whether table 11 was already open are remembered, so the area can be
  // closed and reopened with the flag true for this write.
  const store::WorkAreaId selected = areas.current();
  const bool was_open = areas.Get(store::kWarningsArea) != nullptr;
  if (was_open) areas.Close(store::kWarningsArea);
  Status s = store::ABERTURA(ctx, areas, 11, true);
  store::WorkArea* area = areas.Get(store::kWarningsArea);
  // A successful open that still leaves no area is reported as not found.
  if (s.ok() && area == nullptr) s = Status::NotFound("tabela 11 não foi aberta");
  if (s.ok()) {
    Result<std::vector<store::Record>> records = ReplacementOf(area->table(), cpf, lines);
    s = records.ok() ? store::ReplaceTaxpayerRecords(ctx.env, *area, cpf, *records).status()
                     : records.status();
  }
  // The area is closed and the earlier state restored whether or not the replacement succeeded;
  // the reopen's own status is ignored.
  if (area != nullptr) areas.Close(store::kWarningsArea);
  if (was_open) (void)store::ABERTURA(ctx, areas, 11, false);
  areas.Select(selected);
  return s;
}

// Only the fields belonging to the given source, each with its current value.
core::VariableMap VarsOf(const DeclarationVars& vars, DeclarationSource source) {
  core::VariableMap map;
  for (const std::string& name : vars.SourceFields(source)) map.Declare(name, vars.Get(name));
  return map;
}

// A table with no work copy open gives no rows rather than an error. Each live record gives its
// record number and its fields.
Result<housekeeping::InputRows> WorkCopyInputRows(DeclarationSession& session, int table_number) {
  housekeeping::InputRows rows;
  store::WorkArea* area = session.WorkCopy(table_number);
  if (area == nullptr) return rows;
  store::Table& table = area->table();
  DODU_RETURN_IF_ERROR(store::ForEachLive(table, [&](store::RecNo n, const store::Record& r) -> Status {
    DODU_ASSIGN_OR_RETURN(core::VariableMap fields, RecordVariables(r));
    rows.push_back({n.value, std::move(fields)});
    return Status::Ok();
  }));
  return rows;
}

// The spouse's CPF of the register taken from the spouse's line of the
// people (code 11) when the register has none.
void TakeSpouseCpf(DeclarationSession& session, housekeeping::CheckInput& in) {
  using core::ValueType;
  // Acts only when CPFCONJU exists as a text and is blank. The first person with code 11 and a
  // non-blank CPF is used and written both to the session's variables and to the input, so the
  // declaration keeps it.
  if (!in.taxpayer.Has("CPFCONJU") || in.taxpayer.Type("CPFCONJU") != ValueType::kText ||
      !TrimBlanks(in.taxpayer.Text("CPFCONJU")).empty())
    return;
  for (const housekeeping::InputRow& row : in.people) {
    const core::VariableMap& f = row.fields;
    if (!f.Has("CODIDEPEN") || f.Type("CODIDEPEN") != ValueType::kNumber || !f.Has("CPFDEPEN") ||
        f.Type("CPFDEPEN") != ValueType::kText || f.Number("CODIDEPEN") != core::Decimal::FromInt(11))
      continue;
    const std::string cpf = f.Text("CPFDEPEN");
    if (TrimBlanks(cpf).empty()) continue;
    session.vars().SetText("CPFCONJU", cpf);
    in.taxpayer.SetText("CPFCONJU", cpf);
    return;
  }
}

}  // namespace

// Table 54 is opened only when it was not already open and is closed only in that case. The
// selection is restored even when reading fails.
Result<WarningCodes> ReadWarningCodes(store::OpenerContext& ctx, store::WorkAreas& areas) {
  const store::WorkAreaId selected = areas.current();
  const bool was_open = areas.Get(store::kErrorListArea) != nullptr;
  if (!was_open) DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, 54));
  WarningCodes codes;
  Status s = Status::Ok();
  if (store::WorkArea* area = areas.Get(store::kErrorListArea)) {
    Result<std::vector<store::Record>> live = store::LiveRecords(area->table());
    if (live.ok()) {
      for (const store::Record& r : *live) {
        WarningCode c;
        c.text = TrimBlanks(core::Cp850ToUtf8(store::TextOr(r, "DESCRI")));
        c.severity = store::IntOr(r, "GRAU");
        c.screen = store::IntOr(r, "PAGINA");
        // If a code appears twice, emplace keeps the first record.
        codes.emplace(store::IntOr(r, "CODERR"), std::move(c));
      }
    } else {
      s = live.status();
    }
    if (!was_open) areas.Close(store::kErrorListArea);
  }
  areas.Select(selected);
  if (!s.ok()) return s;
  return codes;
}

WarningLine MarkFinding(const Finding& f, const WarningCodes& codes) {
  WarningLine line;
  line.code = f.code;
  const auto it = codes.find(f.code);
  const WarningCode* code = it == codes.end() ? nullptr : &it->second;
  // A code missing from the table contributes no text, so only the suffix remains, cut to 75
  // characters.
  line.observ = CutUtf8((code != nullptr ? code->text : "") + f.suffix, kObservWidth);
  // A note always gets 0. An unknown code gets 3, so it counts as an attention.
  line.severity = f.note ? 0 : (code != nullptr ? code->severity : 3);
  line.screen = f.screen != 0 ? f.screen : (code != nullptr ? code->screen : 0);
  // For example, a record 1000 is written as 0, while 999 is kept.
  line.record = f.record > kLastListedRecord ? 0 : f.record;
  line.option = f.option;
  line.column = f.column;
  return line;
}

// Every line counts as a finding; notes (severity 0) and any severity outside 1–3 add to no other
// count.
ConferenceCounts CountLines(const std::vector<WarningLine>& lines) {
  ConferenceCounts c;
  for (const WarningLine& l : lines) {
    ++c.findings;
    if (l.severity == 1) ++c.errors;
    if (l.severity == 2) ++c.dangers;
    if (l.severity == 3) ++c.attentions;
  }
  return c;
}

namespace {
// The status line's columns: the stage at 15, the three counts under their
// headings.
constexpr char kCheckingHead[] = "Conferindo !!                       Erro     Perigo     Atenção";
// Zero-based offsets into the heading: "Erro" starts at 36, "Perigo" at 45 and "Atenção" at 56.
// Everything before "Atenção" is ASCII, so byte and character positions agree.
constexpr size_t kStageColumn = 14;
constexpr size_t kErrorColumn = 36, kDangerColumn = 45, kAttentionColumn = 56;

// Only pads; a longer string is never cut.
void PadTo(std::string& s, size_t column) {
  if (s.size() < column) s.append(column - s.size(), ' ');
}
}  // namespace

std::string CheckingStatusLine(housekeeping::Stage stage) {
  std::string line = kCheckingHead;
  const std::string name(housekeeping::StageName(stage));
  // The heading's blanks from column 15 hold the stage's name (ASCII up to there).
  std::string head = line.substr(0, kStageColumn) + name;
  PadTo(head, kErrorColumn);
  return head + line.substr(kErrorColumn);
}

// The counts carry their headings: the line replaces the one that showed them.
std::string CheckedStatusLine(const ConferenceCounts& c) {
  auto count = [](int n) { return core::Transform(core::Decimal::FromInt(n), "@ 99"); };
  std::string line = "Conferido.  Resultado =======>  ";
  // Each count follows its heading at the same offsets the checking line uses, so this line lines
  // up with the one it replaces.
  PadTo(line, kErrorColumn);
  line += "Erro " + count(c.errors);
  PadTo(line, kDangerColumn);
  line += "Perigo " + count(c.dangers);
  PadTo(line, kAttentionColumn);
  line += "Atenção " + count(c.attentions);
  return line;
}

// Example: kCalculation with 1 error and 2 attentions has two kinds, so the first text is chosen.
// kMainMenu gives the OK text only when nothing was found. Notes alone give no message.
std::vector<std::string> ResultMessage(ConferenceMode mode, const ConferenceCounts& c) {
  if (mode == ConferenceMode::kDeclaration) return {};
  if (c.findings == 0) return {kDeclarationOk};
  if (mode != ConferenceMode::kCalculation) return {};
  const int kinds = (c.errors > 0) + (c.dangers > 0) + (c.attentions > 0);
  if (kinds >= 2)
    return {"Atenção! O programa localizou erros que devem ",
            "ser conferidos. Veja a relação na tela 11(F11)"};
  if (c.errors > 0)
    return {"Atenção! Essa declaração tem erro que não irá passar no programa da",
            "Receita. Corrija-o antes de enviar. Veja a relação na tela 11(F11) "};
  if (c.dangers > 0)
    return {"Atenção! Declaração com problemas embora passe no programa da",
            "Receita. Confira a relação na tela 11 (F11) antes de enviar."};
  if (c.attentions > 0)
    return {"Atenção! Há algum item que pode ser erro de digitação. Ela passar ",
            "no programa da Receita, mas convém ver a relação na tela 11 (F11)"};
  return {};  // notes only
}

// The donation rooms come from the hooks for funds 1 and 2. The rows come from the work copies of
// tables 2–7, 12 and 16, and the December dollar is the twelfth entry of the rate table.
Result<housekeeping::CheckInput> GatherCheckInput(DeclarationSession& session,
                                                  DeclarationHooks& hooks, core::Date today) {
  housekeeping::CheckInput in;
  in.declaration = VarsOf(session.vars(), DeclarationSource::kDeclaration);
  in.taxpayer = VarsOf(session.vars(), DeclarationSource::kRegister);
  in.figures.Declare(housekeeping::kChildrenFundRoom, hooks.LIMDOA(session, 1));
  in.figures.Declare(housekeeping::kElderlyFundRoom, hooks.LIMDOA(session, 2));
  in.figures.Declare(housekeeping::kFirstBandLimit, tax::kAnnualBandLimit[0]);
  DODU_ASSIGN_OR_RETURN(in.income, WorkCopyInputRows(session, 2));
  DODU_ASSIGN_OR_RETURN(in.people, WorkCopyInputRows(session, 3));
  DODU_ASSIGN_OR_RETURN(in.assets, WorkCopyInputRows(session, 4));
  DODU_ASSIGN_OR_RETURN(in.debts, WorkCopyInputRows(session, 5));
  DODU_ASSIGN_OR_RETURN(in.payments, WorkCopyInputRows(session, 6));
  DODU_ASSIGN_OR_RETURN(in.gains, WorkCopyInputRows(session, 7));
  DODU_ASSIGN_OR_RETURN(in.monthly, WorkCopyInputRows(session, 12));
  DODU_ASSIGN_OR_RETURN(in.rural_properties, WorkCopyInputRows(session, 16));
  in.today = today;
  in.december_dollar = tax::kDollarRate[11];
  return in;
}

// A missing work copy skips its part silently. The first failure stops the run and leaves earlier
// changes applied.
Status ApplyCheckOutcome(DeclarationSession& session, const housekeeping::CheckOutcome& outcome) {
  if (store::WorkArea* assets = session.WorkCopy(4); assets != nullptr) {
    for (const housekeeping::AssetMark& m : outcome.asset_marks) {
      DODU_ASSIGN_OR_RETURN(store::Record r, assets->table().Read(store::RecNo{m.recno}));
      DODU_RETURN_IF_ERROR(r.PutText("JA_FEZ", m.ja_fez));
      // I7_7 is written only when the mark carries a value abroad.
      if (!m.abroad.empty()) DODU_RETURN_IF_ERROR(r.PutText("I7_7", m.abroad));
      DODU_RETURN_IF_ERROR(assets->table().Write(store::RecNo{m.recno}, r));
    }
  }
  if (store::WorkArea* payments = session.WorkCopy(6); payments != nullptr) {
    for (uint32_t n : outcome.removed_payments)
      DODU_RETURN_IF_ERROR(payments->table().SetDeleted(store::RecNo{n}, true));
  }
  return Status::Ok();
}

Result<ConferenceReport> RunConference(DeclarationSession& session, DeclarationHooks& hooks,
                                       ConferenceMode mode, core::Date today,
                                       ConferenceDisplay& display) {
  const std::string cpf = session.cpf();
  ConferenceReport report;
  bool changed = false;
  // Wrapped in a lambda so the main-menu save and discard below run whatever the outcome.
  auto run = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(WarningCodes codes, ReadWarningCodes(session.ctx(), session.areas()));
    DODU_ASSIGN_OR_RETURN(housekeeping::CheckInput in, GatherCheckInput(session, hooks, today));
    TakeSpouseCpf(session, in);
    const housekeeping::CheckOutcome outcome = housekeeping::RunChecks(
        in, [&display](housekeeping::Stage st) { display.StatusLine(CheckingStatusLine(st)); });
    for (const Finding& f : outcome.findings) report.lines.push_back(MarkFinding(f, codes));
    DODU_RETURN_IF_ERROR(ApplyCheckOutcome(session, outcome));
    changed = !outcome.asset_marks.empty() || !outcome.removed_payments.empty();
    // The shared table is written before the work copy; if that write fails, the work copy is left
    // unchanged.
    if (mode == ConferenceMode::kMainMenu)
      DODU_RETURN_IF_ERROR(WriteIntoSharedTable(session.ctx(), session.areas(), cpf, report.lines));
    // The work copy holds the same lines in every mode: screen 11 shows them,
    // and the main menu's list is shown from it.
    store::WorkArea* copy = session.WorkCopy(11);
    if (copy == nullptr) return Status::NotFound("cópia de trabalho da tabela 11 não está aberta");
    return WriteIntoWorkCopy(*copy, cpf, report.lines);
  };
  Status s = run();
  if (mode == ConferenceMode::kMainMenu) {
    // The check itself changed the declaration (completeness marks, payments
    // removed with a note saying so): from the main menu nobody saves it
    // afterwards, so it is saved here before the work copies go.
    if (s.ok() && changed) s = session.SaveAll(SaveMode::kPartial).status;
    const Status closed = session.Discard();
    if (s.ok()) s = closed;
  }
  // On failure nothing more is shown: no counts, no final status line, no message.
  DODU_RETURN_IF_ERROR(s);
  report.counts = CountLines(report.lines);
  display.StatusLine(CheckedStatusLine(report.counts));
  report.message = ResultMessage(mode, report.counts);
  if (!report.message.empty()) display.Message(report.message);
  return report;
}

}  // namespace dodu::declaration
