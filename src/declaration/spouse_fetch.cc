/*
 * Copies a spouse's figures into the current declaration's variables from the spouse's own
 * register record, which is found by CPF across several folders. InfoConju decides from CPFCONJU,
 * I9_4 and I9_5 whether to clear the figures, leave them, or fetch them. FindSpouseRegister opens
 * each candidate register in a dedicated work area through OpenAndSeek and closes that area
 * afterwards, and WriteSpouseRegister reopens the record to change it under a record lock. The
 * variable helpers skip names the variable set lacks.
 */
#include "declaration/spouse_fetch.h"

#include <vector>

#include "core/codepage.h"
#include "declaration/internal/values.h"
#include "declaration/prompts.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

// The message box style of the fetch's notices.
constexpr int kNoticeStyle = 8;

const char* const kFigures[] = {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C"};

using internal::TrimBlanks;

std::string TrimmedTextVar(const core::Variables& v, const char* name) {
  return v.Has(name) ? TrimBlanks(v.Text(name)) : std::string();
}

void SetTextVar(core::Variables& v, const char* name, const std::string& text) {
  if (!v.Has(name)) return;
  // As wide as the field: a longer text would not be saved.
  std::string padded = text;
  // The current text's length is the field width. With width 3, "S" is stored as "S  " and "ABCD"
  // as "ABC". An empty current value leaves the text as given.
  const size_t width = v.Text(name).size();
  if (width > 0) padded.resize(width, ' ');
  v.SetText(name, padded);
}

void SetNumberVar(core::Variables& v, const char* name, const core::Decimal& d) {
  if (v.Has(name)) v.SetNumber(name, d);
}

std::vector<std::string> ToCp850(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& l : lines) out.push_back(core::Cp850(l));
  return out;
}

// Texts in UTF-8 here, told in code page 850.
void TellNotice(SpouseFetchContext& fc, const std::vector<std::string>& lines) {
  fc.sink.Box(kNoticeStyle, ToCp850(lines), "");
}

bool Ask(SpouseFetchContext& fc, const std::vector<std::string>& lines) {
  // A prompt that returns no answer counts as No.
  return fc.prompts.YesNo(ToCp850(lines), "").value_or(false);
}

// Opens the register of `folder` in the spouse's area with its index keys and
// puts it on `cpf`. False when the folder has no register or `cpf` is not in it.
Result<bool> OpenAndSeek(SpouseFetchContext& fc, const std::string& folder,
                         const std::string& cpf) {
  // The register's file name comes from table 9's definition, and its index files are looked for
  // in the same folder.
  const store::TableDef* def = store::FindTable(9);
  const std::string base = store::TableFileName(*def, fc.store.names());
  Result<std::string> file =
      platform::ResolveExisting(fc.store.env, platform::JoinPath(folder, base + ".DBF"));
  // A missing file is a plain "not here" answer rather than an error, so the search goes on to the
  // next folder.
  if (!file.ok() || !fc.store.env.Exists(*file)) return false;
  store::OpenRequest req;
  req.area = store::kSpouseRegisterArea;
  req.number = 0;  // a register is never created here
  req.file = *file;
  for (const store::IndexDef& k : def->keys) {
    req.keys.push_back({platform::JoinPath(folder, store::IndexFileName(k, base)), k.expression});
  }
  const store::WorkAreaId before = fc.areas.current();
  Status st = store::ABREARQ(fc.store, fc.areas, req);
  // The opener may change the selected area, so the caller's selection is restored whatever the
  // outcome.
  fc.areas.Select(before);
  if (!st.ok()) return false;  // not available now: the opener has said so
  store::WorkArea* reg = fc.areas.Get(store::kSpouseRegisterArea);
  if (reg == nullptr) return false;
  // The seek uses the first index order. An error from setting the order or from seeking is
  // returned as an error, unlike a failed open.
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  return reg->Seek(cpf);
}

}  // namespace

// Searches in order: the data folder, then the DIRCONJU folder when it resolves, then each
// non-blank folder in the folder list. The first folder holding the CPF wins. An error stops the
// search and is returned, and the spouse area is closed on every path.
Result<std::optional<SpouseLocation>> FindSpouseRegister(SpouseFetchContext& fc,
                                                         const std::string& cpf,
                                                         const std::string& dirconju) {
  std::vector<std::string> folders = {fc.store.data_folder};
  if (!TrimBlanks(dirconju).empty()) {
    Result<std::string> f = store::FolderFromList(fc.store, dirconju);
    if (f.ok()) folders.push_back(*f);
  }
  if (store::WorkArea* list = fc.areas.Get(store::kFolderListArea)) {
    const store::RecNo keep = list->recno();
    for (Status st = list->Top(); st.ok() && !list->eof(); st = list->Skip()) {
      Result<store::Record> entry = list->Current();
      if (!entry.ok()) continue;
      Result<std::string> f =
          store::FolderFromList(fc.store, store::TextOr(*entry, "DIRETOR"));
      if (f.ok() && !TrimBlanks(*f).empty()) folders.push_back(*f);
    }
    // The folder list's position is restored only when it had one. Entries that cannot be read are
    // skipped.
    if (keep.value > 0) (void)list->GoTo(keep);
  }
  std::optional<SpouseLocation> found;
  Status failure = Status::Ok();
  for (size_t i = 0; i < folders.size() && !found; ++i) {
    Result<bool> hit = OpenAndSeek(fc, folders[i], cpf);
    if (!hit.ok()) {
      failure = hit.status();
      break;
    }
    if (!*hit) continue;
    Result<store::Record> r = fc.areas.Get(store::kSpouseRegisterArea)->Current();
    if (!r.ok()) {
      failure = r.status();
      break;
    }
    // this_folder marks a hit in the data folder itself. InfoConju uses it to decide whether to
    // remember the folder.
    found = SpouseLocation{folders[i], folders[i] == fc.store.data_folder, std::move(*r)};
  }
  fc.areas.Close(store::kSpouseRegisterArea);
  DODU_RETURN_IF_ERROR(failure);
  return found;
}

void ClearSpouseFigures(core::Variables& vars) {
  for (const char* f : kFigures) SetNumberVar(vars, f, core::Decimal());
  SetNumberVar(vars, "I9_2", core::Decimal());
  SetNumberVar(vars, "I9_3", core::Decimal());
  SetNumberVar(vars, "I13_43", core::Decimal());
}

// Missing variables count as zero. Example: I13_1C 100, I13_2C 20, I13_3C 0, I13_5C 5 and I13_4C
// 30 give 95, which goes to both I9_2 and I13_43.
void SumSpouse(core::Variables& vars) {
  auto n = [&](const char* f) { return vars.Has(f) ? vars.Number(f) : core::Decimal(); };
  const core::Decimal net = n("I13_1C") + n("I13_2C") + n("I13_3C") + n("I13_5C") - n("I13_4C");
  SetNumberVar(vars, "I9_2", net);
  SetNumberVar(vars, "I13_43", net);
}

// Seeks the record again by the CPF in the location's record, and every exit unlocks before
// closing. If any field fails to go into the record, nothing is written, because WriteCurrent is
// reached only after all fields are put.
Status WriteSpouseRegister(SpouseFetchContext& fc, const SpouseLocation& where,
                           const std::vector<std::pair<std::string, core::Value>>& fields) {
  const std::string cpf = store::TextOr(where.record, "CPF");
  DODU_ASSIGN_OR_RETURN(bool hit, OpenAndSeek(fc, where.folder, cpf));
  auto close = [&fc](Status s) {
    fc.areas.Close(store::kSpouseRegisterArea);
    return s;
  };
  if (!hit) return close(Status::NotFound("the spouse's register record " + cpf + " is gone"));
  store::WorkArea& reg = *fc.areas.Get(store::kSpouseRegisterArea);
  Status st = store::REC_LOCK(fc.store, reg, 5);
  if (!st.ok()) return close(st);
  const store::RecNo n = reg.recno();
  auto unlock = [&](Status s) {
    reg.table().UnlockRecord(n);
    return close(s);
  };
  Result<store::Record> r = reg.Current();
  if (!r.ok()) return unlock(r.status());
  // Read under the lock: the in-use mark cannot change between the check and the write.
  const std::string nusuat = store::StrippedOr(*r, "NUSUAT");
  // A blank in-use mark, or one equal to this terminal, allows the write. Any other terminal's
  // mark refuses it with a notice.
  if (!nusuat.empty() && nusuat != TrimBlanks(fc.store.terminal)) {
    TellNotice(fc, {"A declaração do cônjuge está aberta no terminal " + nusuat + ".",
                    "A declaração do cônjuge não foi alterada. Feche-a naquele",
                    "terminal e repita a operação."});
    return unlock(Status::Locked("the spouse's declaration is open on terminal " + nusuat));
  }
  for (const auto& [name, value] : fields) {
    Status put = Status::Ok();
    if (const auto* t = std::get_if<std::string>(&value))
      put = r->PutText(name, *t);
    else if (const auto* d = std::get_if<core::Decimal>(&value))
      put = r->PutNumber(name, *d);
    else if (const auto* dt = std::get_if<core::Date>(&value))
      put = r->PutDate(name, *dt);
    else
      put = r->PutLogical(name, std::get<bool>(value));
    if (!put.ok()) return unlock(put);
  }
  return unlock(reg.WriteCurrent(*r));
}

Result<SpouseFetch> InfoConju(SpouseFetchContext& fc, core::Variables& vars,
                              const SpouseFetchOptions& options) {
  const std::string cpf = TrimmedTextVar(vars, "CPFCONJU");
  const bool fetch = TrimmedTextVar(vars, "I9_4") == "S";
  const bool manual = TrimmedTextVar(vars, "I9_5") == "S";
  // An empty CPFCONJU, or neither flag set, clears the figures. With both flags set, the manual
  // flag is dropped and the figures are cleared before fetching. A manual flag alone leaves the
  // typed figures as they are.
  if (cpf.empty() || (!fetch && !manual)) {
    ClearSpouseFigures(vars);
    return SpouseFetch::kCleared;
  }
  if (manual && fetch) {
    SetTextVar(vars, "I9_5", "N");
    ClearSpouseFigures(vars);
  } else if (manual) {
    return SpouseFetch::kManual;
  }

  DODU_ASSIGN_OR_RETURN(std::optional<SpouseLocation> found,
                        FindSpouseRegister(fc, cpf, TrimmedTextVar(vars, "DIRCONJU")));
  // A CPF found in no folder leaves the current figures untouched.
  if (!found) {
    TellNotice(fc, {"ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta."});
    return SpouseFetch::kNotFound;
  }
  const store::Record& r = found->record;
  const std::string model = store::StrippedOr(r, "USAPADRAO");
  SetTextVar(vars, "CONJPAD", model);
  // These two are set before the checks below. The declined and no-model paths then zero I9_3
  // again.
  SetNumberVar(vars, "I9_3", store::NumberOr(r, "SALDO"));

  const std::string own = TrimmedTextVar(vars, "CPF");
  const std::string their_spouse = store::StrippedOr(r, "CPFCONJU");
  // The spouse also fetches and names either no spouse or this CPF, so each declaration would take
  // from the other. Unless the spouse's mark is removed, this declaration gives way.
  if (store::StrippedOr(r, "I9_4") == "S" &&
      (their_spouse.empty() || their_spouse == own)) {
    const bool remove = options.write_spouse_register &&
                        Ask(fc, {"Na declaração do conjugue já está  marcada para buscar",
                                 "essas informações. Somente na declaração daquele que ",
                                 "estiver declarado os bens em comum pode estar marcado",
                                 "Deseja que o programa retire a marca da outra declaração?"});
    // Starts as a failure, so a refusal, or writing not being allowed, takes the same path as a
    // failed write.
    Status written = Status::Cancelled("kept");
    if (remove) {
      std::vector<std::pair<std::string, core::Value>> clear = {{"I9_4", std::string("N")},
                                                                {"I9_2", core::Decimal()}};
      for (const char* f : kFigures) clear.push_back({f, core::Decimal()});
      written = WriteSpouseRegister(fc, *found, clear);
    }
    // Kept, or the other declaration could not be changed: it still fetches
    // from this one, so this one takes nothing from it.
    if (!written.ok()) {
      SetTextVar(vars, "I9_5", "N");
      ClearSpouseFigures(vars);
      return SpouseFetch::kDeclined;
    }
  }

  // Without USAPADRAO, the spouse's declaration is treated as not made.
  if (model.empty()) {
    TellNotice(fc, {"A declaração do conjuge não foi feita ou ainda ",
                    "não foi definido o tipo do formulário. Verique!"});
    ClearSpouseFigures(vars);
    SetTextVar(vars, "I9_4", "N");
    SetTextVar(vars, "I9_6", "S");
    return SpouseFetch::kNoModel;
  }
  // The spouse's record fields fill this declaration's spouse figures, and SumSpouse then
  // recomputes the totals from them.
  SetNumberVar(vars, "I13_4C", store::NumberOr(r, "I13_35"));
  SetNumberVar(vars, "I13_1C", store::NumberOr(r, "I13_20"));
  SetNumberVar(vars, "I13_2C", store::NumberOr(r, "I13_44"));
  SetNumberVar(vars, "I13_3C", store::NumberOr(r, "I13_45"));
  SetNumberVar(vars, "I13_5C", store::NumberOr(r, "EXGSUSP"));
  SumSpouse(vars);
  SetTextVar(vars, "I9_6", "S");
  // Only a hit outside the data folder sets DIRCONJU, using the folder list's name for that
  // folder.
  if (!found->this_folder) {
    const std::string folder = store::FolderListName(fc.store, found->folder);
    SetTextVar(vars, "DIRCONJU", folder);
    // Remembering the folder in the spouse's record is a convenience: a refusal
    // has been told and the figures stand.
    if (options.write_spouse_register) {
      (void)WriteSpouseRegister(fc, *found, {{"DIRCONJU", folder}});
    }
  }
  return SpouseFetch::kFetched;
}

}  // namespace dodu::declaration
