#include "services/plain_copy.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "platform/fault_env.h"
#include "platform/paths.h"
#include "services/folder_swap.h"
#include "services/testutil.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/maintenance_testutil.h"
#include "store/opener.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using store::testing::AppendTo;
using testing::ScriptedOperator;
using testing::StationFolders;

// The scripted operator with the answers to "(T)roque ou (A)bandona" and a
// step run when a question comes (a table let go, the free space changed).
class CopyOperator : public ScriptedOperator {
 public:
  int Choose(const std::vector<std::string>& lines, const std::vector<std::string>& choices,
             const std::string& title) override {
    chosen.push_back({6, {core::Cp850ToUtf8(lines.at(0))}, core::Cp850ToUtf8(title)});
    EXPECT_EQ(choices, (std::vector<std::string>{"&Troque", "&Abandona"}));
    if (on_ask) on_ask();
    if (choices_.empty()) return 2;
    const int c = choices_.front();
    choices_.pop_front();
    return c;
  }
  bool YesNo(const std::vector<std::string>& lines, const std::string& title) override {
    if (on_ask) on_ask();
    return ScriptedOperator::YesNo(lines, title);
  }
  std::deque<int> choices_;
  std::vector<Shown> chosen;
  std::function<void()> on_ask;
};

std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TablePath(const std::string& folder, int number) {
  return folder + "/" + store::TableFileName(*store::FindTable(number), {}) + ".DBF";
}

std::vector<std::string> IndexPaths(const std::string& folder, int number) {
  std::vector<std::string> out;
  for (const std::string& i : store::IndexFileNames(*store::FindTable(number), {})) {
    out.push_back(folder + "/" + i + ".CDX");
  }
  return out;
}

void CreateTable(platform::Env& env, const std::string& folder, int number) {
  ASSERT_TRUE(store::Table::Create(env, TablePath(folder, number), store::FindTable(number)->layout,
                                   store::Sharing::kShared)
                  .ok());
}

// An office's folder: the register with a live and a deleted taxpayer and
// table 01 with the live one's record.
void MakeOffice(platform::Env& env, const std::string& folder) {
  ASSERT_TRUE(env.CreateDir(folder).ok());
  CreateTable(env, folder, 9);
  CreateTable(env, folder, 1);
  AppendTo(env, TablePath(folder, 9), {{"CPF", "11111111111"}, {"NOMECONTR", "ANA"}});
  AppendTo(env, TablePath(folder, 9), {{"CPF", "22222222222"}, {"NOMECONTR", "BRUNO"}}, true);
  AppendTo(env, TablePath(folder, 1), {{"CPF", "11111111111"}});
}

// An older copy in `folder`: other taxpayers, with the register's three index
// files built by opening it the way the main menu does.
void MakeOlderCopy(StationFolders& f, const std::string& folder) {
  ASSERT_TRUE(f.env.CreateDir(folder).ok());
  CreateTable(f.env, folder, 9);
  CreateTable(f.env, folder, 1);
  for (const char* cpf : {"33333333333", "44444444444", "55555555555"}) {
    AppendTo(f.env, TablePath(folder, 9), {{"CPF", cpf}, {"NOMECONTR", "CARLA"}, {"ESTATUS", "7"}});
    AppendTo(f.env, TablePath(folder, 1), {{"CPF", cpf}});
  }
  store::WorkAreas areas;
  ASSERT_TRUE(store::MUDADIR(f.ctx, areas, folder, "").ok());
  areas.Close(store::kRegisterArea);
  for (const std::string& i : IndexPaths(folder, 9)) ASSERT_TRUE(f.env.Exists(i)) << i;
}

std::vector<std::string> LiveCpfs(platform::Env& env, const std::string& path) {
  std::vector<std::string> out;
  Result<std::unique_ptr<store::Table>> t = store::Table::Open(env, path, store::Sharing::kShared);
  EXPECT_TRUE(t.ok()) << path;
  if (!t.ok()) return out;
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    Result<store::Record> r = (*t)->Read(store::RecNo{n});
    if (r.ok() && !r->deleted()) out.push_back(r->GetText("CPF").value_or(""));
  }
  return out;
}

class PlainCopyTest : public ::testing::Test {
 protected:
  std::string Data(const std::string& name) { return f_.tmp / name; }
  StationFolders f_;
  CopyOperator op_;
  CopyContext cc_{f_.ctx, op_};
};

// Fault: the copy wrote over the destination's tables and left their index
// files, which described the older copy's records.
TEST_F(PlainCopyTest, CopiesTheLiveRecordsAndRemovesTheDestinationsIndexes) {
  MakeOffice(f_.env, Data("orig"));
  MakeOlderCopy(f_, Data("pen"));

  TableCopyResult r = CopyOneFolder(cc_, Data("orig"), Data("pen"), "E:\\");

  EXPECT_TRUE(r.complete());
  EXPECT_EQ(r.copied, 2);
  EXPECT_EQ(LiveCpfs(f_.env, TablePath(Data("pen"), 9)), std::vector<std::string>{"11111111111"});
  EXPECT_EQ(store::testing::RecordImages(f_.env, TablePath(Data("pen"), 9)).size(), 1u);
  EXPECT_EQ(LiveCpfs(f_.env, TablePath(Data("pen"), 1)), std::vector<std::string>{"11111111111"});
  for (const std::string& i : IndexPaths(Data("pen"), 9)) EXPECT_FALSE(f_.env.Exists(i)) << i;
  EXPECT_EQ(op_.lines, (std::vector<std::string>{"Copiando para E:\\ o arquivo IMP0120.DBF",
                                                 "Copiando para E:\\ o arquivo IMP0920.DBF", ""}));
  EXPECT_EQ(op_.AllBoxes(), "Arquivos copiados para a pasta E:\\|\n");
  // The origin is what it was.
  EXPECT_EQ(store::testing::RecordImages(f_.env, TablePath(Data("orig"), 9)).size(), 2u);
}

TEST_F(PlainCopyTest, ATableInUseWaitsForTheOperator) {
  struct Case {
    const char* name;
    bool in_origin;  // else the destination's copy of table 01 is in use
    bool wait;       // the answer to "Aguarde?"
    bool finished;
  } cases[] = {
      {"origin, gives up", true, false, false},
      {"origin, waits until it is free", true, true, true},
      {"destination, gives up", false, false, false},
      {"destination, waits until it is free", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir tmp;
    MakeOffice(f_.env, tmp / "orig");
    MakeOlderCopy(f_, tmp / "pen");
    const std::string old01 = BytesOf(TablePath(tmp / "pen", 1));
    Result<std::unique_ptr<store::Table>> other = store::Table::Open(
        f_.env, TablePath(tmp / (c.in_origin ? "orig" : "pen"), 1), store::Sharing::kShared);
    ASSERT_TRUE(other.ok());
    CopyOperator op;
    op.answers = {c.wait};
    op.on_ask = [&] { other->reset(); };
    CopyContext cc{f_.ctx, op};

    TableCopyResult r = CopyOneFolder(cc, tmp / "orig", tmp / "pen", "E:\\");

    EXPECT_EQ(r.finished, c.finished);
    ASSERT_EQ(op.questions.size(), 1u);
    EXPECT_EQ(op.questions[0].lines,
              std::vector<std::string>{
                  "O arquivo IMP0120.DBF está sendo usado em algum terminal. Aguarde?"});
    if (c.finished) {
      EXPECT_EQ(LiveCpfs(f_.env, TablePath(tmp / "pen", 1)),
                std::vector<std::string>{"11111111111"});
    } else {
      EXPECT_EQ(op.AllBoxes(), "Cópia encerrada sem terminar.|\n");
      EXPECT_EQ(BytesOf(TablePath(tmp / "pen", 1)), old01);
    }
  }
}

TEST_F(PlainCopyTest, NotEnoughRoomAsksToChangeTheMediaOrAbandon) {
  constexpr uint64_t kNone = 1;
  constexpr uint64_t kPlenty = uint64_t{1} << 40;
  struct Case {
    const char* name;
    std::deque<uint64_t> free;  // the first measure, then one per "Troque"
    std::deque<int> answers;    // 1 Troque, 2 Abandona
    int questions;
    bool finished;
    std::vector<std::string> copied;  // tables that reached the destination
    std::vector<std::string> no_room;
  } cases[] = {
      {"abandon", {kNone}, {2}, 1, false, {}, {}},
      {"change to a media with room", {kNone, kPlenty}, {1}, 1, true, {"IMP0120", "IMP0920"}, {}},
      {"changed, still no room, then abandon",
       {kNone, kNone},
       {1, 2},
       2,
       false,
       {},
       {"IMP0120.DBF"}},
      {"changed twice, the second table fits",
       {kNone, kNone, kPlenty},
       {1, 1},
       2,
       true,
       {"IMP0920"},
       {"IMP0120.DBF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir tmp;
    MakeOffice(f_.env, tmp / "orig");
    ASSERT_TRUE(f_.env.CreateDir(tmp / "pen").ok());
    std::deque<uint64_t> free = c.free;
    f_.env.free_space = free.front();
    free.pop_front();
    CopyOperator op;
    op.choices_ = c.answers;
    op.on_ask = [&] {
      if (!free.empty()) {
        f_.env.free_space = free.front();
        free.pop_front();
      }
    };
    CopyContext cc{f_.ctx, op};

    TableCopyResult r = CopyOneFolder(cc, tmp / "orig", tmp / "pen", "E:\\");

    EXPECT_EQ(r.finished, c.finished);
    EXPECT_EQ(r.no_room, c.no_room);
    ASSERT_EQ(op.chosen.size(), static_cast<size_t>(c.questions));
    EXPECT_EQ(op.chosen[0].lines[0], "Espaço insuficente na Mídia. (T)roque ou (A)bandona");
    EXPECT_EQ(op.chosen[0].title, "Erro na mídia");
    std::vector<std::string> there;
    for (int n : {1, 9}) {
      if (f_.env.Exists(TablePath(tmp / "pen", n))) {
        there.push_back(store::TableFileName(*store::FindTable(n), {}));
      }
    }
    EXPECT_EQ(there, c.copied);
    if (c.finished && !c.no_room.empty()) {
      EXPECT_EQ(op.AllBoxes(),
                "Arquivos copiados para a pasta E:\\|Sem espaço na mídia, não copiado: " +
                    c.no_room[0] + "|\n");
    }
  }
  f_.env.free_space.reset();
}

// A copy or restore stopped at any write (a killed process, a machine that
// went off) leaves each destination table whole: its old file or its new one.
// And a new table never sits beside the old file's index files.
class InterruptedCopyTest : public ::testing::Test {
 protected:
  struct Crashable {
    explicit Crashable(platform::Env& base) : fault(base), ctx(fault, sink, wait) {}
    platform::FaultEnv fault;
    platform::RecordingSink sink;
    store::RecordingWaitObserver wait;
    store::OpenerContext ctx;
  };

  // Runs `operation` once whole to learn its writes, removals and new files,
  // then again on a fresh destination for every way of stopping it: the
  // machine going off after each count of writes, and the removals failing
  // from each one on (an index file that cannot be removed).
  void EveryStop(const std::function<void(StationFolders&, const std::string&)>& prepare,
                 const std::function<void(CopyContext&, const std::string&)>& operation) {
    std::map<int, std::string> fresh;
    int writes = 0, removals = 0;
    {
      const std::string dest = f_.tmp / "whole";
      prepare(f_, dest);
      Crashable c(*base_);
      ScriptedOperator op;
      CopyContext cc{c.ctx, op};
      operation(cc, dest);
      writes = c.fault.count(platform::FaultEnv::Op::kWrite);
      removals = c.fault.count(platform::FaultEnv::Op::kRemove);
      for (int n : {1, 9}) fresh[n] = BytesOf(TablePath(dest, n));
    }
    ASSERT_GE(writes, 2);
    ASSERT_GE(removals, 3);  // the register's three index files at least
    struct Stop {
      std::string name;
      std::function<void(platform::FaultEnv&)> plan;
    };
    std::vector<Stop> stops;
    for (int w = 0; w < writes; ++w) {
      stops.push_back({"off after " + std::to_string(w) + " writes",
                       [w](platform::FaultEnv& e) { e.CrashAfterWrites(w, 7); }});
    }
    for (int r = 1; r <= removals; ++r) {
      stops.push_back(
          {"removals fail from the " + std::to_string(r) + "th",
           [r](platform::FaultEnv& e) { e.FailFrom(platform::FaultEnv::Op::kRemove, r); }});
    }
    int i = 0;
    for (const Stop& stop : stops) {
      SCOPED_TRACE(stop.name);
      const std::string dest = f_.tmp / ("stop" + std::to_string(i++));
      prepare(f_, dest);
      std::map<int, std::string> old;
      std::map<std::string, std::string> old_indexes;
      for (int n : {1, 9}) {
        old[n] = BytesOf(TablePath(dest, n));
        for (const std::string& x : IndexPaths(dest, n)) {
          if (f_.env.Exists(x)) old_indexes[x] = BytesOf(x);
        }
      }
      Crashable c(*base_);
      stop.plan(c.fault);
      ScriptedOperator op;
      op.answers = {false, false, false};
      CopyContext cc{c.ctx, op};
      operation(cc, dest);
      EXPECT_GT(c.fault.failures(), 0);
      for (int n : {1, 9}) {
        const std::string now = BytesOf(TablePath(dest, n));
        ASSERT_TRUE(now == old[n] || now == fresh[n]) << "table " << n << " is neither";
        if (now != fresh[n] || now == old[n]) continue;
        for (const std::string& x : IndexPaths(dest, n)) {
          if (old_indexes.count(x) != 0 && f_.env.Exists(x)) {
            EXPECT_NE(BytesOf(x), old_indexes[x])
                << "the old file's index beside the new table: " << x;
          }
        }
      }
    }
  }

  StationFolders f_;
  std::unique_ptr<platform::Env> base_ = platform::NewPosixEnv();
};

// Fault: the copy wrote each table in place, so a copy stopped halfway lost
// the last good copy.
TEST_F(InterruptedCopyTest, CopyLeavesOldOrNewTables) {
  MakeOffice(f_.env, f_.tmp / "orig");
  EveryStop([](StationFolders& f, const std::string& dest) { MakeOlderCopy(f, dest); },
            [&](CopyContext& cc, const std::string& dest) {
              (void)CopyOneFolder(cc, f_.tmp / "orig", dest, "E:\\");
            });
}

// Fault: the restore erased the table's index files only after the copy, so
// one stopped between left the restored table with the old indexes, which
// the next open trusted.
TEST_F(InterruptedCopyTest, RestoreLeavesOldOrNewTablesNeverWithOldIndexes) {
  MakeOffice(f_.env, f_.tmp / "pen");
  EveryStop([](StationFolders& f, const std::string& dest) { MakeOlderCopy(f, dest); },
            [&](CopyContext& cc, const std::string& dest) {
              (void)RestoreFolderTables(cc, f_.tmp / "pen", dest, "E:\\", "C:\\IR\\");
            });
}

// The declaration tables of `folder` (file name -> bytes).
std::map<std::string, std::string> DeclarationTables(platform::Env& env, const std::string& folder) {
  std::map<std::string, std::string> out;
  Result<std::vector<platform::DirEntry>> files = platform::Glob(env, folder, "IMP??20.DBF");
  if (files.ok()) {
    for (const platform::DirEntry& e : *files) out[e.name] = BytesOf(folder + "/" + e.name);
  }
  return out;
}

// Fault: a plain copy or a plain restore killed between two tables left the
// destination with the copy's register beside the older copy's table 01, and
// nothing ever repaired it (24 of 100 killed runs left declarations mixed).
// Stopped after every count of writes, or by an I/O error at each write or
// rename, and then started again, the destination holds every table of the
// older copy or every table of the new one; and an error is told.
TEST_F(InterruptedCopyTest, StoppedAnywhereTheDestinationIsWhollyOldOrWhollyNewAfterTheNextStart) {
  const std::string orig = f_.tmp / "orig";
  MakeOffice(f_.env, orig);
  using platform::FaultEnv;
  struct Operation {
    const char* name;
    std::function<bool(CopyContext&, const std::string&)> run;
  } operations[] = {
      {"plain copy",
       [&](CopyContext& cc, const std::string& dest) {
         return CopyOneFolder(cc, orig, dest, "E:\\").complete();
       }},
      {"plain restore",
       [&](CopyContext& cc, const std::string& dest) {
         return RestoreFolderTables(cc, orig, dest, "E:\\", "C:\\IR\\");
       }},
  };
  int dest_number = 0;
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    auto fresh_destination = [&] {
      const std::string dest = f_.tmp / ("dest" + std::to_string(dest_number++));
      MakeOlderCopy(f_, dest);
      return dest;
    };
    std::string dest = fresh_destination();
    const std::map<std::string, std::string> old = DeclarationTables(f_.env, dest);
    std::map<FaultEnv::Op, int> calls;
    {
      Crashable c(*base_);
      ScriptedOperator op;
      CopyContext cc{c.ctx, op};
      ASSERT_TRUE(operation.run(cc, dest)) << op.AllBoxes();
      for (FaultEnv::Op o : {FaultEnv::Op::kWrite, FaultEnv::Op::kRename}) calls[o] = c.fault.count(o);
    }
    const std::map<std::string, std::string> fresh = DeclarationTables(f_.env, dest);
    ASSERT_NE(old, fresh);

    struct Stop {
      std::string name;
      std::function<void(FaultEnv&)> plan;
      bool io_error;  // the run goes on and must tell the failure
    };
    std::vector<Stop> stops;
    for (int w = 0; w < calls[FaultEnv::Op::kWrite]; ++w) {
      stops.push_back({"killed after " + std::to_string(w) + " writes",
                       [w](FaultEnv& e) { e.CrashAfterWrites(w, 5); }, false});
      stops.push_back({"write " + std::to_string(w + 1) + " fails",
                       [w](FaultEnv& e) { e.FailNth(FaultEnv::Op::kWrite, w + 1); }, true});
    }
    for (int r = 1; r <= calls[FaultEnv::Op::kRename]; ++r) {
      stops.push_back({"rename " + std::to_string(r) + " fails",
                       [r](FaultEnv& e) { e.FailNth(FaultEnv::Op::kRename, r); }, true});
    }
    int wholly_old = 0, wholly_new = 0;
    for (const Stop& stop : stops) {
      SCOPED_TRACE(stop.name);
      dest = fresh_destination();
      {
        Crashable c(*base_);
        stop.plan(c.fault);
        ScriptedOperator op;
        CopyContext cc{c.ctx, op};
        const bool ok = operation.run(cc, dest);
        if (stop.io_error && !ok) {
          EXPECT_FALSE(op.boxes.empty()) << "a failure not told";
        }
      }
      // The next start.
      Result<bool> completed = CompleteInterruptedSwap(f_.env, dest, f_.ctx.names());
      ASSERT_TRUE(completed.ok()) << completed.status().ToString();
      const std::map<std::string, std::string> now = DeclarationTables(f_.env, dest);
      EXPECT_TRUE(now == old || now == fresh) << "declarations mixed";
      EXPECT_FALSE(f_.env.Exists(dest + "/RESTAURA.TMP"));
      wholly_old += now == old;
      wholly_new += now == fresh;
    }
    EXPECT_GT(wholly_old, 0);
    EXPECT_GT(wholly_new, 0);
  }
}

TEST_F(PlainCopyTest, RestoreRebuildsEveryIndexOfTheRegister) {
  MakeOffice(f_.env, Data("pen"));
  MakeOlderCopy(f_, Data("data2"));

  ASSERT_TRUE(RestoreFolderTables(cc_, Data("pen"), Data("data2"), "E:\\", "C:\\IR\\"));
  EXPECT_EQ(op_.lines,
            (std::vector<std::string>{"Copiando para C:\\IR\\ o arquivo IMP0120.DBF",
                                      "Copiando para C:\\IR\\ o arquivo IMP0920.DBF", ""}));
  // The one box says where the copy went and how much of it.
  EXPECT_EQ(op_.AllBoxes(), "Cópia recuperada em C:\\IR\\|2 arquivos copiados de E:\\|\n");
  // The restore copies the file as it is, deleted records too.
  EXPECT_EQ(BytesOf(TablePath(Data("data2"), 9)), BytesOf(TablePath(Data("pen"), 9)));

  // The main menu opens the register again.
  ASSERT_TRUE(store::MUDADIR(f_.ctx, f_.areas, Data("data2"), "").ok());
  f_.areas.Close(store::kRegisterArea);
  const std::vector<std::string> indexes = IndexPaths(Data("data2"), 9);
  ASSERT_EQ(indexes.size(), 3u);
  const std::vector<std::string> expressions = {"CPF", "UPPER(NOMECONTR)", "ESTATUS"};
  for (size_t i = 0; i < indexes.size(); ++i) {
    store::testing::ExpectIndexFresh(f_.env, TablePath(Data("data2"), 9), indexes[i],
                                     expressions[i]);
  }
}

TEST_F(PlainCopyTest, RestoreOfAFolderWithoutTablesSaysSo) {
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
  WriteBytes(Data("pen/IMP0919.DBF"), "last year's");
  EXPECT_FALSE(RestoreFolderTables(cc_, Data("pen"), Data("data"), "E:\\PEN\\", "C:\\IR\\"));
  EXPECT_EQ(op_.AllBoxes(), "O E:\\PEN\\ não contém dados do KEVA2020|\n");
}

TEST_F(PlainCopyTest, RestoreOverATableInUseStopsWhenTheOperatorGivesUp) {
  MakeOffice(f_.env, Data("pen"));
  MakeOlderCopy(f_, Data("data2"));
  const std::string old01 = BytesOf(TablePath(Data("data2"), 1));
  Result<std::unique_ptr<store::Table>> other =
      store::Table::Open(f_.env, TablePath(Data("data2"), 1), store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  op_.answers = {false};
  EXPECT_FALSE(RestoreFolderTables(cc_, Data("pen"), Data("data2"), "E:\\", "C:\\IR\\"));
  EXPECT_EQ(op_.questions.at(0).lines,
            std::vector<std::string>{
                "O arquivo IMP0120.DBF está sendo usado em algum terminal. Aguarde?"});
  EXPECT_EQ(op_.AllBoxes(), "Cópia encerrada sem terminar.|\n");
  EXPECT_EQ(BytesOf(TablePath(Data("data2"), 1)), old01);
}

TEST(PlainCopySummary, AllFoldersTexts) {
  struct Case {
    int copied, skipped;
    std::vector<std::string> lines;
  } cases[] = {
      {1, 0, {"Feita a cópia de uma unica pasta"}},
      {3, 0, {"Foram copiadas  3 pastas"}},
      {1, 1, {"Feita a cópia de uma pasta", "Saltado 1 pasta"}},
      {12, 2, {"Foram copiadas 12 pastas", "Saltadas 2 pastas"}},
      {0, 3, {"Foram copiadas  0 pastas", "Saltadas 3 pastas"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllFoldersSummary(c.copied, c.skipped), c.lines) << c.copied << " " << c.skipped;
  }
}

// The folder list: D:\ESCRITORIO\IR (there), D:\SUMIU (out of reach now) and
// E:\NOE (on the drive chosen).
class AllFoldersTest : public PlainCopyTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f_.env.CreateDir(Data("d/ESCRITORIO")).ok());
    ASSERT_TRUE(f_.env.CreateDir(Data("e/NOE")).ok());
    ASSERT_TRUE(f_.ctx.paths.SetDrive('D', Data("d")).ok());
    ASSERT_TRUE(f_.ctx.paths.SetDrive('E', Data("e")).ok());
    MakeOffice(f_.env, Data("d/ESCRITORIO/IR"));
    ASSERT_NO_FATAL_FAILURE(f_.ListFolders({"D:\\ESCRITORIO\\IR", "D:\\SUMIU", "E:\\NOE"}));
  }
  int Listed() {
    store::WorkArea* list = f_.areas.Get(store::kFolderListArea);
    int n = 0;
    for (Status s = list->Top(); s.ok() && !list->eof(); s = list->Skip()) ++n;
    return n;
  }
};

// Fault: the copy of every folder removed from the list each folder it could
// not see, which loses a network folder that is only down for a moment.
TEST_F(AllFoldersTest, AFolderOutOfReachIsKeptAndCountedAsSkipped) {
  op_.answers = {true};  // "Continua na próxima pasta?"
  AllFoldersResult r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, "E"));

  EXPECT_EQ(r.copied, 1);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_FALSE(r.complete());
  EXPECT_EQ(Listed(), 3);
  EXPECT_EQ(LiveCpfs(f_.env, TablePath(Data("e/ESCRITORIO/IR"), 9)),
            std::vector<std::string>{"11111111111"});
  ASSERT_EQ(op_.questions.size(), 1u);
  EXPECT_EQ(op_.questions[0].lines,
            (std::vector<std::string>{
                "Arquivo de origem igual ao destino não será copiado", "Retire da lista E:\\NOE",
                "ou troque o Drive:E para a gravação", "Continua na próxima pasta?"}));
  EXPECT_EQ(
      op_.AllBoxes(),
      "Arquivos copiados para a pasta " +
          core::Cp850ToUtf8(core::Utf8ToCp850(f_.ctx.paths.ToSystem(Data("e/ESCRITORIO/IR")))) +
          "\\|\nFeita a cópia de uma pasta|Saltadas 2 pastas|\n");
}

// Fault: the list keeps its folders in upper case, and a folder whose name on
// disk is in another case was taken for out of reach and skipped, so the
// copy of every folder copied none of them on a case-sensitive disk.
TEST_F(AllFoldersTest, AFolderListedInUpperCaseIsFoundInTheCaseOfTheDisk) {
  MakeOffice(f_.env, Data("d/ESCRITORIO/Casa"));
  store::WorkArea* list = f_.areas.Get(store::kFolderListArea);
  store::Record entry = list->table().BlankRecord();
  ASSERT_TRUE(entry.PutText("DIRETOR", "D:\\ESCRITORIO\\CASA").ok());
  Result<store::RecNo> n = list->table().Append(entry);
  ASSERT_TRUE(n.ok());
  list->table().UnlockRecord(*n);
  op_.answers = {true};  // "Continua na próxima pasta?"

  AllFoldersResult r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, "E"));

  EXPECT_EQ(r.copied, 2);
  EXPECT_EQ(r.skipped, 2);
  // The copy goes to the folder's own path on the drive, in the case of the disk.
  EXPECT_EQ(LiveCpfs(f_.env, TablePath(Data("e/ESCRITORIO/Casa"), 9)),
            std::vector<std::string>{"11111111111"});
  EXPECT_FALSE(f_.env.Exists(Data("e/ESCRITORIO/CASA")));
}

TEST_F(AllFoldersTest, NoAtTheSameDriveStopsTheRun) {
  op_.answers = {false};
  AllFoldersResult r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, "E"));
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.complete());
  EXPECT_EQ(Listed(), 3);
}

TEST_F(AllFoldersTest, AnUnmappedDriveAsksForThePenDrive) {
  AllFoldersResult r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, "Q"));
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(op_.AllBoxes(), "Foi colocado o PenDrive?|\n");
}

// Without a drive map there is no letter to answer (C: is the whole disk), so
// the copy of every folder could not be made: the folders go below a folder
// named instead, each under its own whole path; a folder the copy would land
// on itself (the root "/") asks before it is passed over.
TEST_F(PlainCopyTest, EveryFolderCopiedBelowAFolderNamed) {
  MakeOffice(f_.env, Data("escritorio/ir"));
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
  ASSERT_NO_FATAL_FAILURE(f_.ListFolders({Data("escritorio/ir")}));

  AllFoldersResult r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, Data("pen")));
  EXPECT_TRUE(r.complete()) << op_.AllBoxes();
  EXPECT_EQ(LiveCpfs(f_.env, TablePath(Data("pen") + Data("escritorio/ir"), 9)),
            std::vector<std::string>{"11111111111"});
  EXPECT_TRUE(op_.questions.empty());

  op_.answers = {true};  // "Continua na próxima pasta?"
  r = CopyAllFolders(cc_, f_.areas, *CopiesRootOf(f_.ctx, "/"));
  EXPECT_EQ(r.copied, 0);
  EXPECT_EQ(r.skipped, 1);
  ASSERT_EQ(op_.questions.size(), 1u);
  EXPECT_EQ(op_.questions[0].lines[2], "ou troque a pasta / para a gravação");
}

TEST_F(PlainCopyTest, OfficialFilesAreCountedByKind) {
  struct Case {
    std::vector<std::string> files;
    bool copied;
    std::string boxes;
  } cases[] = {
      {{"A.DBK", "B.DEC", "c.dec", "D.BAK", "E.REC", "NOTAS.TXT"},
       true,
       "Copiados   5 arquivos|  2 declarações,   1 Recibos e   2 cópias|\n"},
      {{"UNICO.REC"}, true, "Copiado   1 arquivo|  0 declarações,   1 Recibos e   0 cópias|\n"},
      {{"NOTAS.TXT"}, false, "O local escolhido não contém dados do Programa da Receita|\n"},
      {{}, false, "O local escolhido não contém dados do Programa da Receita|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxes);
    testing::TempDir tmp;
    ASSERT_TRUE(f_.env.CreateDir(tmp / "irpf").ok());
    ASSERT_TRUE(f_.env.CreateDir(tmp / "pen").ok());
    for (const std::string& name : c.files) WriteBytes(tmp / ("irpf/" + name), "conteudo " + name);
    CopyOperator op;
    CopyContext cc{f_.ctx, op};

    EXPECT_EQ(CopyOfficialFiles(cc, tmp / "irpf", tmp / "pen"), c.copied);

    EXPECT_EQ(op.AllBoxes(), c.boxes);
    for (const std::string& name : c.files) {
      const bool official = name.find(".TXT") == std::string::npos;
      EXPECT_EQ(f_.env.Exists(tmp / ("pen/" + name)), official) << name;
      if (official) {
        EXPECT_EQ(BytesOf(tmp / ("pen/" + name)), "conteudo " + name);
      }
    }
  }
}

}  // namespace
}  // namespace dodu::services
