#include "import/logged_change.h"

#include <set>

#include "core/codepage.h"
#include "import/apply.h"

namespace dodu::import {
namespace {

const JournalTable* FindTable(const std::vector<DeclarationImage>& images, const std::string& cpf,
                              int number) {
  for (const DeclarationImage& image : images) {
    if (image.cpf != cpf) continue;
    for (const JournalTable& t : image.tables) {
      if (t.number == number) return &t;
    }
  }
  return nullptr;
}

Status SyncTableAndIndexes(store::WorkArea& area) {
  DODU_RETURN_IF_ERROR(area.table().file().Sync());
  for (size_t i = 0; i < area.order_count(); ++i) DODU_RETURN_IF_ERROR(area.order(i).index().Sync());
  return Status::Ok();
}

}  // namespace

std::string UndoneText() { return core::Cp850(" (desfeito: nada foi gravado)"); }

std::string CompletedLaterText() {
  return core::Cp850(" (a gravação será completada no próximo início)");
}

Status WriteLoggedChange(store::OpenerContext& ctx, const LoggedChange& change) {
  if (change.after.empty()) return Status::Ok();
  std::set<int> tables;
  for (const DeclarationImage& image : change.after) {
    for (const JournalTable& t : image.tables) {
      if (change.area_of(t.number) == nullptr)
        return Status::Invalid("table " + std::to_string(t.number) + " is not had");
      tables.insert(t.number);
    }
  }
  const std::string path = IntentLogPath(ctx.data_folder, change.after);
  DODU_ASSIGN_OR_RETURN(JournalHold hold, WriteHeldJournal(ctx.env, path, change.after));

  // Written so far (the failed one included: it may have changed part of it).
  std::vector<std::pair<std::string, int>> touched;
  auto fail = [&](const Status& why) -> Status {
    bool undone = true;
    for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
      const JournalTable* old = FindTable(change.before, it->first, it->second);
      if (old == nullptr) {
        undone = false;
        continue;
      }
      undone &= WriteJournalTable(ctx, *change.area_of(it->second), it->first, *old).ok();
    }
    for (int n : tables) undone = undone && SyncTableAndIndexes(*change.area_of(n)).ok();
    if (undone && hold.Remove().ok()) return Status(why.code(), why.message() + UndoneText());
    hold.Release();
    return Status(why.code(), why.message() + CompletedLaterText());
  };
  for (const DeclarationImage& image : change.after) {
    for (const JournalTable& t : image.tables) {
      touched.emplace_back(image.cpf, t.number);
      if (Status st = WriteJournalTable(ctx, *change.area_of(t.number), image.cpf, t); !st.ok())
        return fail(st);
    }
  }
  for (int n : tables) {
    if (Status st = SyncTableAndIndexes(*change.area_of(n)); !st.ok()) {
      // Everything is written but perhaps not on the disk: the log stays for
      // the next start to write it again.
      hold.Release();
      return Status(st.code(), st.message() + CompletedLaterText());
    }
  }
  (void)hold.Remove();  // the commit is behind; a log left is completed harmlessly
  return Status::Ok();
}

}  // namespace dodu::import
