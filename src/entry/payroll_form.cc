/*
 * Runs the paper-layout payroll statement entry on table 63. PayrollStatementForm finds the
 * table's work area and hands it to a StatementForm, whose Run draws the labels once and then
 * loops: it clears the variable store, asks the CPF alone, then edits the rest and stores. The
 * variable store vars_ carries values from the CPF form to the full form and on to Store. editing_
 * names the existing statement Store overwrites, and is reset each round so that a new CPF
 * appends. PayrollPaperFields sets both the cursor order of the forms and the set of fields Store
 * writes.
 */
#include "entry/payroll_form.h"

#include <optional>

#include "core/codepage.h"
#include "core/ids.h"
#include "entry/internal/shared.h"
#include "entry/profile_column.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using internal::kMoneyMask;

// PayrollStatementForm looks up the table's work area by this number, and its error message names
// the same table.
constexpr int kPayrollTable = 63;
// The window takes the whole application area: the statement has more lines
// than a smaller one holds.
constexpr int kTop = 0, kLeft = 0, kBottom = 24, kRight = 79;
// Label and amount columns: the left half's, and the right half's and whole
// lines'.
constexpr int kLeftLabel = 1;
constexpr int kLeftAmount = 28;
constexpr int kRightAmount = 66;
constexpr int kRightLabel = 42;
// Shown by AskCpf when the CPF already has a statement; like every text here it is UTF-8 and goes
// through Cp850 before display.
constexpr char kExisting[] = "CPF já existente! Outra fonte de Renda? (S/N)";
constexpr char kConfirm[] = "Confirma os dados? ";

// Example: "  123 " gives b = 2 and last non-space 4, so substr(2, 3) yields "123"; an all-space
// value gives "". A missing variable, a failed Get or a non-string value also gives "".
std::string TrimmedText(const screen::VariableStore& vars, std::string_view name) {
  Result<screen::EditValue> v = vars.Get(name);
  const std::string* s = v.ok() ? std::get_if<std::string>(&*v) : nullptr;
  if (s == nullptr) return "";
  const size_t b = s->find_first_not_of(' ');
  return b == std::string::npos ? "" : s->substr(b, s->find_last_not_of(' ') - b + 1);
}

// The first live statement of `cpf` in table order, with its record number.
Result<std::optional<std::pair<store::RecNo, store::Record>>> FirstStatement(
    store::Table& table, const std::string& cpf) {
  DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
  // Scans record numbers 1 to count in order, skipping deleted records and those whose trimmed CPF
  // differs; the first match returns, so later statements of the same CPF are never found.
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{n}));
    if (r.deleted() || store::TrimmedOr(r, "CPF") != cpf) continue;
    return std::make_optional(std::make_pair(store::RecNo{n}, std::move(r)));
  }
  // No live record carries the CPF: an empty optional, not an error.
  return std::optional<std::pair<store::RecNo, store::Record>>();
}

class StatementForm {
 public:
  explicit StatementForm(EntryContext& ec, store::WorkArea& area) : ec_(ec), area_(area) {}

  Status Run() {
    // The window and its labels are set up once for the whole run; only the field values change
    // from round to round.
    screen::ScopedDialog window(ec_.tk, kTop, kLeft, kBottom, kRight, "");
    const screen::Attr say = screen::ColourOr(ec_.tk.colours().COR_SAY, 0x70);
    for (const PaperLabel& l : PayrollPaperLabels()) ec_.tk.Write(l.row, l.col, Cp850(l.text), say);
    for (;;) {
      // Each round starts from a blank record so the previous statement's values do not carry
      // over; editing_ is reset so Store appends unless AskCpf loads an existing statement.
      DODU_RETURN_IF_ERROR(Clear(area_.table().BlankRecord()));
      editing_.reset();
      DODU_ASSIGN_OR_RETURN(bool go_on, AskCpf());
      // Ending at either step returns Ok; only a stored statement loops back to a fresh CPF.
      if (!go_on) return Status::Ok();
      DODU_ASSIGN_OR_RETURN(bool stored, EditAndStore());
      if (!stored) return Status::Ok();
    }
  }

 private:
  // Every field of the form from `r`.
  Status Clear(const store::Record& r) {
    // The same loop fills the variables from a blank record in Run and from a stored statement in
    // AskCpf.
    for (const PaperField& f : PayrollPaperFields()) {
      DODU_ASSIGN_OR_RETURN(screen::EditValue v, FieldValue(r, f.field));
      vars_.Define(f.field, v);
    }
    return Status::Ok();
  }

  // Both forms use the same field list, and `when` decides what can be entered. With cpf_only true
  // only CPF is enterable; with false every field but CPF is. Example: cpf_only false and is_cpf
  // true give false, so the CPF is shown but skipped.
  std::vector<screen::FormField> Fields(bool cpf_only) {
    std::vector<screen::FormField> out;
    for (const PaperField& p : PayrollPaperFields()) {
      screen::FormField f;
      f.row = p.row;
      f.col = p.col;
      f.name = p.field;
      f.picture = p.picture;
      const bool is_cpf = p.field == "CPF";
      f.when = [cpf_only, is_cpf](screen::VariableStore&) { return cpf_only == is_cpf; };
      if (is_cpf) {
        f.valid = [this](screen::VariableStore& v, screen::ActiveField&) {
          return core::ValCpf(ec_.store.sink, TrimmedText(v, "CPF"), false);
        };
      } else if (p.field == "CNPJFONTE") {
        // CPFCNPJ: a CPF or a CNPJ, kept punctuated.
        f.valid = [this](screen::VariableStore& v, screen::ActiveField& a) {
          // The accessor lets CpfCgc1 read the trimmed payer id and write its reformatted text
          // back to both the variable store and the field on screen, so the punctuated form is
          // what Store writes.
          core::FieldAccessor access{[&v] { return TrimmedText(v, "CNPJFONTE"); },
                                     [&v, &a](const std::string& s) {
                                       (void)v.Set("CNPJFONTE", s);
                                       (void)a.set_value(s);
                                     }};
          return core::CpfCgc1(ec_.store.sink, access, false);
        };
      }
      out.push_back(std::move(f));
    }
    return out;
  }

  // Steps 1 and 2: false when the form ends.
  Result<bool> AskCpf() {
    screen::FormOptions options;
    options.exit_keys = {};
    screen::Form form(ec_.tk, vars_, Fields(true), options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
    const std::string cpf = TrimmedText(vars_, "CPF");
    // Only a saved form with a non-empty CPF goes on; any other end makes Run return.
    if (r.end != screen::FormEnd::kSaved || cpf.empty()) return false;
    DODU_ASSIGN_OR_RETURN(auto first, FirstStatement(area_.table(), cpf));
    // A CPF without a statement keeps the blank values and leaves editing_ empty, so Store
    // appends.
    if (!first) return true;
    // Only an exact "S" counts as another source; "N", Esc or anything else loads the existing
    // statement.
    const bool other_source =
        screen::AVISOSN(ec_.tk, std::vector<std::string>{Cp850(kExisting)}, 2) == "S";
    if (other_source) {
      // Another source copies only the taxpayer's name from the first statement, and editing_
      // stays empty so a second record is appended.
      DODU_ASSIGN_OR_RETURN(screen::EditValue name, FieldValue(first->second, "NOMECONTR"));
      DODU_RETURN_IF_ERROR(vars_.Set("NOMECONTR", name));
      return true;
    }
    // Loads the whole first statement and remembers its record number so Store overwrites it.
    DODU_RETURN_IF_ERROR(Clear(first->second));
    editing_ = first->first;
    return true;
  }

  // Steps 3 and 4: false when the form ends.
  Result<bool> EditAndStore() {
    // Built once, so an "N" answer reopens the same fields with the values already typed in vars_.
    const std::vector<screen::FormField> fields = Fields(false);
    for (;;) {
      screen::FormOptions options;
      options.exit_keys = {};
      options.first_field = 1;
      options.esc_keeps_left_fields = true;
      screen::Form form(ec_.tk, vars_, fields, options);
      DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
      // Only the kMenu end abandons without asking; every other end goes to the confirmation.
      if (r.end == screen::FormEnd::kMenu) return false;
      const std::string answer =
          screen::AVISOSN(ec_.tk, std::vector<std::string>{Cp850(kConfirm)}, 3);
      // Any answer other than "S" or "N" ends without storing.
      if (answer == "N") continue;
      if (answer != "S") return false;
      DODU_RETURN_IF_ERROR(Store());
      return true;
    }
  }

  // GRAVA_DADO.
  Status Store() {
    store::Table& t = area_.table();
    // When editing, the stored record is read first, so columns that are not on the form keep
    // their values.
    store::Record r = t.BlankRecord();
    if (editing_) {
      DODU_ASSIGN_OR_RETURN(r, t.Read(*editing_));
    }
    for (const PaperField& f : PayrollPaperFields()) {
      DODU_ASSIGN_OR_RETURN(screen::EditValue v, vars_.Get(f.field));
      // Every field in PayrollPaperFields is written, CPF included; the first failure stops before
      // anything is written.
      DODU_RETURN_IF_ERROR(store::PutValue(r, f.field, v));
    }
    // Overwrites in place without taking a lock; the header requires the table to be open
    // exclusively.
    if (editing_) return t.Write(*editing_, r);
    DODU_ASSIGN_OR_RETURN(store::RecNo n, t.Append(r));
    // The appended record's number is unlocked right after Append.
    t.UnlockRecord(n);
    return Status::Ok();
  }

  EntryContext& ec_;
  store::WorkArea& area_;
  // Shared by AskCpf, EditAndStore and Store, so values typed in one step are what the next one
  // sees.
  screen::MapVariableStore vars_;
  // Record number of the statement loaded for editing; when empty, Store appends.
  std::optional<store::RecNo> editing_;
};

}  // namespace

// Built on first call and kept; rows and columns are application coordinates, and Run converts
// each text with Cp850 as it writes.
const std::vector<PaperLabel>& PayrollPaperLabels() {
  static const std::vector<PaperLabel> kLabels = {
      {1, kLeftLabel, "(1) CNPJ:"},
      {1, 30, "Empresa:"},
      {2, kLeftLabel, "(2) CPF :"},
      {2, 26, "Nome:"},
      {3, kLeftLabel, "(3) RENDIMENTOS TRIBUTÁVEIS, DEDUÇÕES E IMPOSTO NA FONTE"},
      {4, kLeftLabel, "01-Total dos Rendimentos (inclusive Férias)"},
      {5, kLeftLabel, "02-Contribuição Previdenciária Oficial"},
      {6, kLeftLabel, "03-Contribuição Previdenciária privada ou FAPI"},
      {7, kLeftLabel, "04-Pensao Alimentícia -Informar nome beneficiário em (7)"},
      {8, kLeftLabel, "05-Imposto Retido na Fonte"},
      {9, kLeftLabel, "(4) RENDIMENTOS ISENTOS E NAO TRIBUTÁVEIS"},
      {10, kLeftLabel, "01-Parcela Isenta Aposen."},
      {10, kRightLabel, "02-Diárias e Ajuda"},
      {11, kLeftLabel, "03-Pensão, Molestia Grave"},
      {11, kRightLabel, "04-Lucro e dividendo"},
      {12, kLeftLabel, "05-Sócio de micro OU EPP"},
      {12, kRightLabel, "06-Idenizações/PDV"},
      {13, kLeftLabel, "07-Outros"},
      {14, kLeftLabel, "(5) RENDIMENTOS SUJEITOS A TRIBUTAÇAO EXCLUSIVA"},
      {15, kLeftLabel, "01-Décimo terceiro salário"},
      {16, kLeftLabel, "02-Imposto de renda sobre o Decimo Terceiro"},
      {17, kLeftLabel, "03-Outros"},
      {18, kLeftLabel, "(6) RENDIMENTOS RECEBIDO ACULADAMENTE   Nro Meses"},
      {19, kLeftLabel, "01-Total dos Rendimentos"},
      {19, kRightLabel, "02-Desp. c/ação Jud."},
      {20, kLeftLabel, "03-Contr.Previd. Oficial"},
      {20, kRightLabel, "04-Pensao Alimentícia"},
      {21, kLeftLabel, "05-Imposto Retido Fonte"},
      {21, kRightLabel, "06-Molestia Grave"},
      {22, kLeftLabel, "(7) INFORMAÇÕES COMPLEMENTARES"},
      {23, kLeftLabel, "01-"},
  };
  return kLabels;
}

// Both forms and Store iterate this list, so an entry added here becomes enterable, shown and
// stored.
const std::vector<PaperField>& PayrollPaperFields() {
  // The CPF first (asked alone), then the order of editing: the name, the
  // payer, and the boxes in the order of the paper, each row left to right.
  static const std::vector<PaperField> kFields = {
      {2, 11, "CPF", "@r 999.999.999-99"},
      {2, 32, "NOMECONTR", ""},
      {1, 11, "CNPJFONTE", ""},
      {1, 39, "NOMEFONTE", ""},
      {4, kRightAmount, "RENDIMENT", kMoneyMask},
      {5, kRightAmount, "PREVOFICA", kMoneyMask},
      {6, kRightAmount, "PREVPRIVA", kMoneyMask},
      {7, kRightAmount, "PENSAOPAG", kMoneyMask},
      {8, kRightAmount, "IRRETIDO", kMoneyMask},
      {10, kLeftAmount, "ISENTOAPO", kMoneyMask},
      {10, kRightAmount, "DIARIAS", kMoneyMask},
      {11, kLeftAmount, "PENSAOREC", kMoneyMask},
      {11, kRightAmount, "LUCRODIV", kMoneyMask},
      {12, kLeftAmount, "SOCIO", kMoneyMask},
      {12, kRightAmount, "IDENIZA", kMoneyMask},
      {13, 11, "OUTROS", ""},
      {13, kRightAmount, "VALOUTRO", kMoneyMask},
      {15, kRightAmount, "DECIMO3RO", kMoneyMask},
      {16, kRightAmount, "IRRF13", kMoneyMask},
      {17, 11, "OUTROSEXC", ""},
      {17, kRightAmount, "VALOUTRE", kMoneyMask},
      {18, 51, "QTDMES", "@Z 9999.9"},
      {19, kLeftAmount, "VALRENRRA", kMoneyMask},
      {19, kRightAmount, "VALACAO", kMoneyMask},
      {20, kLeftAmount, "VALPRERRA", kMoneyMask},
      {20, kRightAmount, "VALPENRRA", kMoneyMask},
      {21, kLeftAmount, "VALIRFRRA", kMoneyMask},
      {21, kRightAmount, "VALMOLRRA", kMoneyMask},
      {23, 5, "COMPLENTA", ""},
  };
  return kFields;
}

Status PayrollStatementForm(EntryContext& ec) {
  store::WorkArea* area = ec.areas.Get(store::WorkAreaId::OfTable(kPayrollTable));
  // The form needs table 63 already open in its area; it does not open the table itself.
  if (area == nullptr) return Status::Invalid("table 63 is not open");
  StatementForm form(ec, *area);
  return form.Run();
}

}  // namespace dodu::entry
