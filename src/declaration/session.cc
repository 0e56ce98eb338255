/*
 * Runs the open declaration's working-time and size figures, the rural variables kept per activity
 * in the rural work copy, and the intermediate save, plus free helpers for work-copy names,
 * recovery checks and line renumbering. PRENCHEAAR loads an activity's record into the variables,
 * appending a blank one when missing, and SALVE35 writes the variables back into that activity's
 * record. MUDA_ATV chains the two, so switching activity stores the old one first. SAL_DEC wraps
 * SaveAll(kPartial) and puts back the selected area and its record afterwards.
 */
#include "declaration/session.h"

#include <algorithm>
#include <numeric>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/text_helpers.h"
#include "core/time_helpers.h"
#include "platform/paths.h"
#include "declaration/internal/tables.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using store::Record;
using store::WorkArea;
// The ceiling of an N(6) field, shared by VETEMPO and VETAMHO.
constexpr int64_t kSixDigits = 999999;

using internal::Mm;
using internal::Whole;

// Seek key of the rural work copy: the CPF cut or space-padded to 11 characters, then the
// activity's first character, e.g. "123" and "S" give "123" + 8 spaces + "S".
std::string RuralKey(std::string_view cpf, std::string_view activity) {
  std::string k(cpf.substr(0, 11));
  k.resize(11, ' ');
  return k + std::string(activity.substr(0, 1));
}

}  // namespace

DeclarationSession::DeclarationSession(store::OpenerContext& ctx, store::WorkAreas& areas,
                                       SessionSettings settings, DeclarationHooks& hooks,
                                       SessionDisplay& display)
    : ctx_(ctx), areas_(areas), settings_(std::move(settings)), hooks_(hooks), display_(display) {
  for (auto& row : rec_mensal_) row.fill(std::string());
}

DeclarationSession::~DeclarationSession() = default;

void DeclarationSession::set_settings(SessionSettings settings) {
  // A declaration keeps the settings it was loaded with until it closes.
  if (!open_) settings_ = std::move(settings);
}

store::WorkArea* DeclarationSession::WorkCopy(int table_number) {
  // Table 13 has no work copy; numbers outside 1..21 return nullptr without consulting the areas.
  if (table_number < 1 || table_number > 21 || table_number == 13) return nullptr;
  return areas_.Get(store::WorkCopyArea(table_number));
}

int64_t DeclarationSession::VETEMPO() {
  const int64_t now = ctx_.env.clock().SecondsSinceMidnight();
  // With the clock off the start moves to now, so the period adds nothing and only the stored
  // TEM_USO counts.
  if (clock_off_) ini_decla_ = now;
  fim_decla_ = now;
  const int64_t used = Whole(vars_.Number("TEM_USO"));
  // TEM_USO is N(6): a total past it would make the register refuse the save.
  return std::min(used + ElapsedSeconds(ini_decla_, fim_decla_), kSixDigits);
}

Result<int64_t> DeclarationSession::VETAMHO() {
  VE_LIM_NEG(vars_);
  int64_t size = 0;
  // Each of the 21 tables adds 1, plus header length + record length x record count when its work
  // copy is open; the running total is capped at every step.
  for (int table = 1; table <= 21; ++table) {
    int64_t add = 1;
    if (WorkArea* w = areas_.Get(store::WorkCopyArea(table))) {
      store::DbfFile& f = w->table().file();
      add += static_cast<int64_t>(f.header().record_length) * f.record_count() +
             f.header().header_length;
    }
    size = std::min(size + add, kSixDigits);
  }
  vars_.SetNumber("TAM_USO", Decimal::FromInt(size));
  // On the calculation screen the variables are also written into the current records of the
  // declaration and register copies, then the caller's area is selected again.
  if (screen_ == 7) {
    const store::WorkAreaId selected = areas_.current();
    for (auto [area, source] :
         {std::pair{store::kDeclarationCopyArea, DeclarationSource::kDeclaration},
          std::pair{store::kRegisterCopyArea, DeclarationSource::kRegister}}) {
      WorkArea* w = areas_.Get(area);
      if (w == nullptr || w->eof()) continue;
      DODU_ASSIGN_OR_RETURN(Record r, w->Current());
      DODU_RETURN_IF_ERROR(vars_.Store(source, r));
      DODU_RETURN_IF_ERROR(w->WriteCurrent(r));
    }
    areas_.Select(selected);
  }
  return size;
}

Status DeclarationSession::PRENCHEAAR(std::string_view activity) {
  catvatual_ = std::string(activity.substr(0, 1));
  // The debts hook runs before the seek, for the activity just set.
  DODU_RETURN_IF_ERROR(hooks_.RuralDebts(*this));
  WorkArea* w = areas_.Get(store::kRuralArea);
  if (w == nullptr) return Status::Invalid("the rural work copy is not open");
  const std::string cpf = vars_.Text("CPF");
  // CPF and the activity are captured here and restored at the end, so loading the rural record
  // leaves both as they were.
  const std::string catv = catvatual_;
  DODU_ASSIGN_OR_RETURN(bool found, w->Seek(RuralKey(cpf, catvatual_)));
  if (found) {
    DODU_ASSIGN_OR_RETURN(Record r, w->Current());
    DODU_RETURN_IF_ERROR(vars_.Load(DeclarationSource::kRural, r));
  } else {
    Record r = w->table().BlankRecord();
    DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
    DODU_RETURN_IF_ERROR(r.PutText("ATV_BRASIL", catvatual_));
    DODU_ASSIGN_OR_RETURN(store::RecNo n, w->table().Append(r));
    // Append leaves the new record locked; the lock is released before moving onto it.
    w->table().UnlockRecord(n);
    DODU_RETURN_IF_ERROR(w->GoTo(n));
    DODU_RETURN_IF_ERROR(vars_.Load(DeclarationSource::kRural, r));
    // A new record starts with these figures at zero and both options "N".
    for (const char* f : {"I4R_04", "I4R_07", "I5_08", "I5_09", "I5_10"}) {
      vars_.SetNumber(f, Decimal());
    }
    vars_.SetText("OPT_20", "N");
    vars_.SetText("OPT_20E", "N");
  }
  vars_.SetText("CPF", cpf);
  catvatual_ = catv;
  rural_loaded_ = true;
  return Status::Ok();
}

Status DeclarationSession::MUDA_ATV(std::string_view activity) {
  const std::string act(activity.substr(0, 1));
  // Before the first PRENCHEAAR nothing is saved, because the rural variables then hold nothing of
  // this declaration.
  if (rural_loaded_ && act == catvatual_) return Status::Ok();
  if (rural_loaded_) DODU_RETURN_IF_ERROR(SALVE35(catvatual_));
  return PRENCHEAAR(act);
}

Status DeclarationSession::SALVE35(std::string_view activity) {
  WorkArea* w = areas_.Get(store::kRuralArea);
  if (w == nullptr) return Status::Invalid("the rural work copy is not open");
  const std::string act(activity.substr(0, 1));
  DODU_ASSIGN_OR_RETURN(bool found, w->Seek(RuralKey(vars_.Text("CPF"), act)));
  // Starting blank lets StoreRural build a new record when none is found; a found record keeps its
  // other fields.
  Record r = w->table().BlankRecord();
  store::RecNo n{0};
  if (found) {
    n = w->recno();
    DODU_ASSIGN_OR_RETURN(r, w->Current());
  }
  DODU_RETURN_IF_ERROR(vars_.StoreRural(r, act));
  if (found) return w->WriteCurrent(r);
  DODU_ASSIGN_OR_RETURN(n, w->table().Append(r));
  w->table().UnlockRecord(n);
  return w->GoTo(n);
}

bool DeclarationSession::IsProtected() const {
  // Only a positive STATRAVA can protect, so the default -1 and the new-record status 0 never do.
  return settings_.statrava > 0 && Whole(vars_.Number("ESTATUS")) == settings_.statrava;
}

std::optional<SaveReport> DeclarationSession::SAL_DEC() {
  if (IsProtected()) {
    display_.ErrorBox({core::Cp850("Declaração com Status de proteção contra alteração."),
                       "Configurado para n" + core::Cp850("ã") + "o salvar qualquer modifica" +
                           core::Cp850("ção") + "!",
                       "Se desejar salvar mude o Status na tela F11"});
    return std::nullopt;
  }
  // A TEMP_SAL of 98 or more disables the intermediate save.
  if (settings_.temp_sal >= 98) return std::nullopt;
  const store::WorkAreaId selected = areas_.current();
  std::optional<store::RecNo> record;
  // The record is remembered only when the selected area is open and not at end of file.
  if (WorkArea* w = areas_.Get(selected); w != nullptr && !w->eof()) record = w->recno();
  SaveReport report = SaveAll(SaveMode::kPartial);
  // SEM_SALV moves only when the whole save succeeded.
  if (report.ok()) sem_salv_ = core::SegHora(ctx_.env.clock().SecondsSinceMidnight());
  areas_.Select(selected);
  // Repositioning is best effort; its result is discarded.
  if (WorkArea* w = areas_.Get(selected); w != nullptr && record) (void)w->GoTo(*record);
  return report;
}

// ---- free functions -----------------------------------------------------------

std::string WorkCopyName(int table_number, const std::string& terminal) {
  return "TMP_" + Mm(table_number) + terminal;
}

bool RecoveryNeedsWarning(std::string_view register_nusuat, std::string_view terminal) {
  auto trim = [](std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::string_view();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
  };
  std::string_view n = trim(register_nusuat);
  // A blank NUSUAT always warns; otherwise spaces are ignored, so " T1 " matches "T1" and gives
  // false.
  return n.empty() || n != trim(terminal);
}

bool RecoveryFilesExist(const store::OpenerContext& ctx) {
  // The register's work copy (9) and table 01's must both resolve.
  for (int n : {9, 1}) {
    if (!platform::ResolveExisting(ctx.env, internal::WorkCopyPath(ctx, n)).ok()) return false;
  }
  return true;
}

bool RecoveryFilesExist(store::OpenerContext& ctx, std::string_view cpf) {
  if (!RecoveryFilesExist(ctx)) return false;
  Result<std::string> path = platform::ResolveExisting(ctx.env, internal::WorkCopyPath(ctx, 9));
  if (!path.ok()) return false;
  Result<std::unique_ptr<store::Table>> t =
      store::Table::Open(ctx.env, *path, store::Sharing::kShared, {.read_only = true});
  if (!t.ok()) return false;
  // Only the first record's CPF is compared, both sides trimmed; an empty or unreadable copy
  // counts as absent.
  Result<Record> first = (*t)->Read(store::RecNo{1});
  if (!first.ok()) return false;
  Result<std::string> c = first->GetText("CPF");
  return c.ok() && internal::Trimmed(*c) == internal::Trimmed(cpf);
}

int64_t ElapsedSeconds(int64_t start, int64_t end) {
  // Crossing midnight: start 86340, end 60 gives 60 + 86400 - 86340 = 120.
  return end >= start ? end - start : end + 86400 - start;
}

Result<std::vector<int>> RenumberLines(const std::vector<int>& numbers) {
  const size_t n = numbers.size();
  if (n > 9999) {
    return Status::Invalid(std::to_string(n) + " lines: at most 9999 can be numbered");
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Stable sort keeps equal numbers in file order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
  // Ten apart while the last one still fits four digits, so that lines can be
  // put between them; beyond that 1..n, which never makes two lines alike.
  const int step = n * 10 <= 9999 ? 10 : 1;
  std::vector<int> out(n);
  // Example: numbers {30, 10, 30} give order [1, 0, 2] and step 10, so out is {20, 10, 30}; with
  // 1000 lines the step drops to 1.
  for (size_t rank = 0; rank < n; ++rank) out[order[rank]] = static_cast<int>(rank + 1) * step;
  return out;
}

Status OpenRegisterShared(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return internal::OpenRegister(ctx, areas);
}

}  // namespace dodu::declaration
