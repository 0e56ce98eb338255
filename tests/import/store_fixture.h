// A destination data folder in memory for the apply tests: an in-memory Env
// with its fake clock, a recording sink and wait observer, the station's
// context with the installation, data and work folders made, and the
// taxpayer's records read back.
#ifndef DODU_TESTS_IMPORT_STORE_FIXTURE_H_
#define DODU_TESTS_IMPORT_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "import/conversion_run.h"
#include "import/listing.h"
#include "platform/env.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "platform/message_sink.h"
#include "store/catalogue.h"
#include "store/opener_context.h"
#include "store/table.h"
#include "store/workarea.h"

namespace dodu::import::testing {

// Appends to the table at `path` (created with `layout` when missing) a
// record of `cpf` with `fields` given as text: numbers as "1234.5", dates as
// "yyyymmdd", logicals "T" or "F".
inline void AppendRecord(platform::Env& env, const std::string& path, const store::Layout& layout,
                         const std::string& cpf,
                         const std::vector<std::pair<const char*, const char*>>& fields) {
  auto t = store::Table::Open(env, path, store::Sharing::kExclusive);
  if (!t.ok()) t = store::Table::Create(env, path, layout, store::Sharing::kExclusive);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  store::Record r = (*t)->BlankRecord();
  ASSERT_TRUE(r.PutText("CPF", cpf).ok());
  for (const auto& [field, value] : fields) {
    const store::FieldSlot* f = r.layout().Find(field);
    ASSERT_NE(f, nullptr) << field;
    Status st;
    if (f->spec.type == store::FieldType::kNumeric) {
      st = r.PutNumber(field, *core::Decimal::Parse(value));
    } else if (f->spec.type == store::FieldType::kDate) {
      st = r.PutDate(field, *core::Date::FromDtos(value));
    } else if (f->spec.type == store::FieldType::kLogical) {
      st = r.PutLogical(field, std::string(value) == "T");
    } else {
      st = r.PutText(field, value);
    }
    ASSERT_TRUE(st.ok()) << field << ": " << st.ToString();
  }
  ASSERT_TRUE((*t)->Append(r).ok());
}

// One kind of fault the crash tests walk through every place of: a crash
// after the `n`th write (torn by a few bytes two times out of three), or a
// failure of the `n`th call of `op`.
struct PlannedFault {
  const char* name;
  bool crash;
  platform::FaultEnv::Op op;

  void PlanOn(platform::FaultEnv& faulty, int n) const {
    if (crash) {
      faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 5);
    } else {
      faulty.FailNth(op, n);
    }
  }
};

class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() : ctx(env, sink, wait) {
    ctx.terminal = "01";
    ctx.installation_folder = "/inst";
    ctx.data_folder = "/data";
    ctx.work_folder = "/work";
    for (const char* f : {"/inst", "/data", "/work", "/src"}) EXPECT_TRUE(env.CreateDir(f).ok());
  }

  // The fixture's context (terminal and folders) over another environment,
  // such as a FaultEnv over `env`.
  store::OpenerContext ContextOver(platform::Env& other) {
    store::OpenerContext over(other, sink, wait);
    over.terminal = ctx.terminal;
    over.installation_folder = ctx.installation_folder;
    over.data_folder = ctx.data_folder;
    over.work_folder = ctx.work_folder;
    return over;
  }

  void WriteFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomic(env, path, bytes).ok());
  }

  // Every file of the data folder with its bytes.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> out;
    auto list = env.ListDir("/data");
    if (!list.ok()) return out;
    for (const platform::DirEntry& e : *list) {
      if (e.is_dir) continue;
      auto bytes = platform::ReadWholeFile(env, "/data/" + e.name);
      out[e.name] = bytes.ok() ? *bytes : "<unreadable>";
    }
    return out;
  }

  // The data folder made what `files` (a Snapshot) held, and nothing else.
  void Restore(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : Snapshot()) {
      if (!files.count(name)) {
        ASSERT_TRUE(env.Remove("/data/" + name).ok()) << name;
      }
    }
    for (const auto& [name, bytes] : files) WriteFile("/data/" + name, bytes);
  }

  // The live records of `cpf` in the data folder's declaration table
  // `number`, in record order; none when the table is missing.
  std::vector<store::Record> RecordsOf(int number, const std::string& cpf) {
    std::vector<store::Record> out;
    const std::string path =
        "/data/" + store::TableFileName(*store::FindTable(number), ctx.names()) + ".DBF";
    auto t = store::Table::Open(env, path, store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read({n});
      if (!r.ok() || r->deleted()) continue;
      if (r->GetTrimmed("CPF").value_or("") == cpf) out.push_back(*r);
    }
    return out;
  }

  platform::MemoryEnv env;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
};

// The run's observer with scripted answers to its questions (none left: a
// failure and "no"), keeping what it was shown.
class ScriptedRunObserver : public RunObserver {
 public:
  bool Confirm(const std::vector<std::string>& lines) override {
    questions.push_back(lines[0]);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question " << lines[0];
      return false;
    }
    bool a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void ShowCounters(const Counters& c, bool) override { last = c; }
  bool EscPending() override { return esc_after == ++polls; }
  void Refused(const ListingEntry& e, const Status&) override { refused.push_back(e.file_name); }
  void Converted(const ListingEntry& e, const ImportOutcome&) override {
    converted.push_back(e.file_name);
  }
  std::vector<bool> answers;
  std::vector<std::string> questions, refused, converted;
  Counters last;
  int polls = 0;
  int esc_after = -1;
};

}  // namespace dodu::import::testing

#endif  // DODU_TESTS_IMPORT_STORE_FIXTURE_H_
