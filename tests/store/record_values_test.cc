// The shared record helpers: reads with a default, puts by type, the walk of
// the live records and a change of one record under its lock.
#include "store/record_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "store/dbf_testutil.h"
#include "store/opener_testutil.h"
#include "store/workarea.h"

namespace dodu::store {
namespace {

using testing::Dec;

// Each call builds a new five-field layout: NOME as 8 characters, VALOR as numeric width 6 with 2
// decimals, then a date, a logical and a memo field, NOTAS.
std::shared_ptr<const RecordLayout> ValuesLayout() {
  return std::make_shared<const RecordLayout>(
      *RecordLayout::Make({testing::C("NOME", 8), testing::N("VALOR", 6, 2), testing::D("DATA"),
                            testing::L("ATIVO"), testing::M("NOTAS")}));
}

// A record of ValuesLayout with each field's bytes as given (blank when empty).
Record WithBytes(const std::string& nome, const std::string& valor, const std::string& data,
                 const std::string& ativo) {
  Record r = Record::Blank(ValuesLayout());
  auto put = [&](const char* f, const std::string& b) {
    // An empty argument leaves the blank bytes Record::Blank gave, which the blank-record case
    // reads back as eight spaces of NOME.
    if (b.empty()) return;
    const FieldSlot* s = r.layout().Find(f);
    std::string bytes = b;
    // The bytes are space-padded or cut to the field's width, so "12ab" becomes "12ab  " in the
    // 6-wide VALOR.
    bytes.resize(static_cast<size_t>(s->spec.length), ' ');
    // The raw put stores the bytes without parsing them, which is how the damaged cases get "12ab"
    // and "2019xx31" into number and date fields.
    EXPECT_TRUE(r.PutRaw(f, bytes).ok());
  };
  put("NOME", nome);
  put("VALOR", valor);
  put("DATA", data);
  put("ATIVO", ativo);
  return r;
}

// Each case lists what every reader returns for one record. A blank VALOR reads as zero, not as
// the fallback 7, while damaged bytes give the fallback.
TEST(RecordValuesTest, ReadsOrDefaults) {
  struct Case {
    const char* what;
    Record record;
    std::string text, trimmed, stripped;
    core::Decimal number;
    int whole;
    int64_t truncated;
    core::Date date;
    bool logical;
  };
  const core::Date d = *core::Date::FromYmd(2019, 12, 31);
  const std::vector<Case> cases = {
      {"blank record: empty text, 0, blank date, false", WithBytes("", "", "", ""), "        ", "",
       "", core::Decimal(), 0, 0, core::Date(), false},
      {"padding at both ends", WithBytes("  ANA", "  12.5", "20191231", "T"), "  ANA   ", "  ANA",
       "ANA", Dec("12.50"), 13, 12, d, true},
      {"negative number rounds away from zero", WithBytes("X", " -2.50", "", "y"), "X       ", "X",
       "X", Dec("-2.50"), -3, -2, core::Date(), true},
      // Damaged bytes read as the fallback, not as an error.
      {"damaged number and date", WithBytes("X", "12ab", "2019xx31", "F"), "X       ", "X", "X",
       Dec("7"), 7, 7, core::Date(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lower-case "nome" still finds NOME. TextOr keeps all padding ("  ANA   "), TrimmedOr
    // drops only the trailing spaces ("  ANA"), and StrippedOr drops both ends ("ANA").
    EXPECT_EQ(TextOr(c.record, "nome"), c.text);
    EXPECT_EQ(TrimmedOr(c.record, "NOME"), c.trimmed);
    EXPECT_EQ(StrippedOr(c.record, "NOME"), c.stripped);
    EXPECT_EQ(NumberOr(c.record, "VALOR", Dec("7")), c.number);
    // IntOr rounds and WholeOr truncates: "  12.5" gives 13 and 12, and " -2.50" gives -3 and -2.
    EXPECT_EQ(IntOr(c.record, "VALOR", 7), c.whole);
    EXPECT_EQ(WholeOr(c.record, "VALOR", 7), c.truncated);
    EXPECT_EQ(DateOr(c.record, "DATA"), c.date);
    EXPECT_EQ(LogicalOr(c.record, "ATIVO"), c.logical);
  }
  // A field the table lacks, or one of another type, gives the fallback.
  const Record r = WithBytes("ANA", "1", "20191231", "T");
  // The fallback is the last argument. Readers called without one use the empty, zero, blank-date
  // or false defaults seen in the cases above.
  EXPECT_EQ(TextOr(r, "FALTA", "?"), "?");
  EXPECT_EQ(TrimmedOr(r, "VALOR", "?"), "?");
  EXPECT_EQ(NumberOr(r, "NOME", Dec("3")), Dec("3"));
  EXPECT_EQ(IntOr(r, "FALTA", -1), -1);
  EXPECT_EQ(DateOr(r, "NOME", d), d);
  EXPECT_TRUE(LogicalOr(r, "FALTA", true));
}

// ReadValue picks the value's type from the field's type, so NOTAS reads as an ok result holding
// no value.
TEST(RecordValuesTest, ReadValueByTheFieldsType) {
  const Record r = WithBytes("ANA", "1.5", "20191231", "T");
  struct Case {
    const char* field;
    std::optional<core::Value> value;
  };
  const std::vector<Case> cases = {
      {"NOME", core::Value(std::string("ANA     "))},
      {"valor", core::Value(Dec("1.50"))},
      {"DATA", core::Value(*core::Date::FromYmd(2019, 12, 31))},
      {"ATIVO", core::Value(true)},
      {"NOTAS", std::nullopt},  // memo fields have no value here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Result<std::optional<core::Value>> v = ReadValue(r, c.field);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_EQ(*v, c.value);
  }
  // Unlike NumberOr, ReadValue reports a missing field as kNotFound and unparsable digits as
  // kCorrupt instead of falling back.
  EXPECT_EQ(ReadValue(r, "FALTA").status().code(), StatusCode::kNotFound);
  EXPECT_EQ(ReadValue(WithBytes("", "1x", "", ""), "VALOR").status().code(), StatusCode::kCorrupt);
}

// PutValue converts the value to the field's bytes. Text is left-aligned and cut to length, and
// numbers are rounded to the field's decimals and right-aligned: 1.235 becomes "  1.24".
TEST(RecordValuesTest, PutValueByItsType) {
  struct Case {
    const char* what;
    const char* field;
    core::Value value;
    StatusCode code;
    std::string bytes;  // the field's bytes afterwards
  };
  const std::vector<Case> cases = {
      {"text padded", "NOME", std::string("ANA"), StatusCode::kOk, "ANA     "},
      {"text cut to the field", "NOME", std::string("ANTONIETA"), StatusCode::kOk, "ANTONIET"},
      {"number rounded to its decimals", "VALOR", Dec("1.235"), StatusCode::kOk, "  1.24"},
      {"date", "DATA", core::Value(*core::Date::FromYmd(2020, 4, 30)), StatusCode::kOk, "20200430"},
      {"logical", "ATIVO", true, StatusCode::kOk, "T"},
      // Refused puts leave the field as it was.
      {"number too wide for the field", "VALOR", Dec("1000.00"), StatusCode::kInvalid, "9.99  "},
      {"value of another type", "NOME", Dec("1"), StatusCode::kInvalid, "ZE      "},
      {"field the table lacks", "FALTA", std::string("x"), StatusCode::kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh record, so a refused put can be checked against the untouched
    // "9.99  " and "ZE      ".
    Record r = WithBytes("ZE", "9.99", "", "");
    EXPECT_EQ(PutValue(r, c.field, c.value).code(), c.code);
    // An empty expectation skips the byte check, since a field the table lacks has no bytes to
    // read.
    if (!c.bytes.empty()) {
      EXPECT_EQ(*r.Raw(c.field), c.bytes);
    }
  }
}

// The fixture creates a shared table with records 1 to 4 named ANA, BRUNO, CARLA and DIANA, and
// places it in work area 1 under the alias NOMES.
class RecordTableTest : public testing::OpenerFixture {
 protected:
  void SetUp() override {
    Result<std::unique_ptr<Table>> t =
        Table::Create(env, kPath, {testing::C("NOME", 8), testing::N("VALOR", 6, 2)},
                      Sharing::kShared);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const char* name : {"ANA", "BRUNO", "CARLA", "DIANA"}) {
      Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("NOME", name).ok());
      // Append leaves the new record locked by this handle, so the loop unlocks it to keep later
      // lock checks starting from no held locks.
      Result<RecNo> n = (*t)->Append(r);
      ASSERT_TRUE(n.ok());
      (*t)->UnlockRecord(*n);
    }
    area = &areas.Place(WorkAreaId::OfTable(1), "NOMES", std::move(*t), {});
  }

  // Walk records "number:name" for each record ForEachLive passes and then runs the optional extra
  // callback. The walk's status goes to walk_status because the return value is the list.
  std::vector<std::string> Walk(const LiveRecordFn& also = nullptr) {
    std::vector<std::string> seen;
    Status st = ForEachLive(*area, [&](RecNo n, const Record& r) {
      seen.push_back(std::to_string(n.value) + ":" + TrimmedOr(r, "NOME"));
      return also ? also(n, r) : Status::Ok();
    });
    walk_status = st;
    return seen;
  }

  static constexpr const char* kPath = "/data/NOMES.DBF";
  WorkAreas areas;
  WorkArea* area = nullptr;
  Status walk_status;
};

TEST_F(RecordTableTest, WalkSkipsDeletedRecordsAndStopsOnError) {
  // Record 2 is locked before it is marked deleted and unlocked afterwards, leaving no lock behind
  // for later checks.
  ASSERT_TRUE(area->table().LockRecord(RecNo{2}).ok());
  ASSERT_TRUE(area->table().SetDeleted(RecNo{2}, true).ok());
  area->table().UnlockRecord(RecNo{2});

  EXPECT_EQ(Walk(), (std::vector<std::string>{"1:ANA", "3:CARLA", "4:DIANA"}));
  EXPECT_TRUE(walk_status.ok());
  // NumberedLiveRecords pairs each live record with its number, so entry 1 is record 3 once record
  // 2 is skipped.
  Result<std::vector<std::pair<RecNo, Record>>> live = NumberedLiveRecords(area->table());
  ASSERT_TRUE(live.ok());
  ASSERT_EQ(live->size(), 3u);
  EXPECT_EQ((*live)[1].first.value, 3u);
  EXPECT_EQ(LiveRecords(area->table())->size(), 3u);

  // An error of the callback ends the walk and is its result.
  const std::vector<std::string> seen = Walk([](RecNo n, const Record&) {
    // Record 3 still shows in the result because Walk logs it before the extra callback fails.
    return n.value == 3 ? Status::Corrupt("bad row") : Status::Ok();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1:ANA", "3:CARLA"}));
  EXPECT_EQ(walk_status.code(), StatusCode::kCorrupt);
}

TEST_F(RecordTableTest, WalksThatStopEarlyOrPassOverDamage) {
  // Record 2 deleted; record 3's deletion flag overwritten with a byte that is
  // neither blank nor '*', so it cannot be read.
  ASSERT_TRUE(area->table().LockRecord(RecNo{2}).ok());
  ASSERT_TRUE(area->table().SetDeleted(RecNo{2}, true).ok());
  area->table().UnlockRecord(RecNo{2});
  {
    Result<std::unique_ptr<platform::File>> f = env.Open(kPath, platform::OpenMode::kReadWrite);
    ASSERT_TRUE(f.ok());
    // The offset is 32 + 64 + 1 + 30 = 127: past the header, two field descriptors and the
    // terminator, then past records 1 and 2 to record 3's first byte.
    const std::byte junk[] = {std::byte{'#'}};
    // Header: 32 bytes, 32 a field, the terminator; records of 1 + 8 + 6 bytes.
    ASSERT_TRUE((*f)->WriteAt(32 + 2 * 32 + 1 + 2 * 15, junk).ok());
  }
  struct Case {
    const char* what;
    bool lenient;     // ForEachReadable, else ForEachLiveUntil
    uint32_t stop_at;  // the callback answers "stop" at this record (0: never)
    std::vector<uint32_t> seen;
    StatusCode code;  // of ForEachLiveUntil
  };
  // The strict walk sees record 1, skips the deleted record 2 and fails on record 3. The lenient
  // walk passes over records 2 and 3 and also reaches record 4.
  const Case cases[] = {
      {"strict walk ends on the damaged record", false, 0, {1}, StatusCode::kCorrupt},
      {"strict walk stopped before the damage", false, 1, {1}, StatusCode::kOk},
      {"lenient walk passes over it", true, 0, {1, 4}, StatusCode::kOk},
      {"lenient walk stopped on the first", true, 1, {1}, StatusCode::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> seen;
    if (c.lenient) {
      ForEachReadable(area->table(), [&](RecNo n, const Record&) {
        seen.push_back(n.value);
        // Returning false stops the walk. A stop_at of 0 never matches because record numbers
        // start at 1.
        return n.value != c.stop_at;
      });
    } else {
      Status st = ForEachLiveUntil(area->table(), [&](RecNo n, const Record&) -> Result<bool> {
        seen.push_back(n.value);
        return n.value != c.stop_at;
      });
      EXPECT_EQ(st.code(), c.code);
    }
    EXPECT_EQ(seen, c.seen);
  }
  // An error of the callback ends the walk and is its result.
  Status st = ForEachLiveUntil(area->table(), [](RecNo, const Record&) -> Result<bool> {
    // The error status becomes the Result<bool>, and ForEachLiveUntil returns it as is.
    return Status::Invalid("no");
  });
  EXPECT_EQ(st.code(), StatusCode::kInvalid);
}

// A second handle on the same file appends record 5, and the walk over this area's earlier handle
// still reaches it.
TEST_F(RecordTableTest, WalkSeesRecordsAnotherStationAppended) {
  Result<std::unique_ptr<Table>> other = Table::Open(env, kPath, Sharing::kShared);
  ASSERT_TRUE(other.ok());
  Record r = (*other)->BlankRecord();
  ASSERT_TRUE(r.PutText("NOME", "EDU").ok());
  ASSERT_TRUE((*other)->Append(r).ok());
  EXPECT_EQ(Walk().back(), "5:EDU");
}

TEST_F(RecordTableTest, ChangeWritesUnderTheLockAndLetsItGo) {
  // Another station writes the record after this one read it: the change
  // starts from what is on file under the lock.
  Result<std::unique_ptr<Table>> other = Table::Open(env, kPath, Sharing::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(RecNo{3}).ok());
  Record theirs = *(*other)->Read(RecNo{3});
  ASSERT_TRUE(theirs.PutNumber("VALOR", Dec("5")).ok());
  ASSERT_TRUE((*other)->Write(RecNo{3}, theirs).ok());
  (*other)->UnlockRecord(RecNo{3});

  // ChangeRecord applies the callback to the record as read from file under the lock. The other
  // station's VALOR of 5 therefore survives the change of NOME.
  OPENER_ASSERT_OK(ChangeRecord(ctx, *area, RecNo{3}, [](Record& r) {
    return r.PutText("NOME", "CAROL");
  }));
  const Record now = *area->table().Read(RecNo{3});
  EXPECT_EQ(TrimmedOr(now, "NOME"), "CAROL");
  EXPECT_EQ(NumberOr(now, "VALOR"), Dec("5"));
  EXPECT_FALSE(area->table().HoldsRecordLock(RecNo{3}));
  // The area is left positioned on the changed record, and the lock ChangeRecord took is gone.
  EXPECT_EQ(area->recno().value, 3u);

  // A lock this station held before stays held.
  ASSERT_TRUE(area->table().LockRecord(RecNo{1}).ok());
  // Because record 1 was already locked here, ChangeRecord writes it but leaves that lock in
  // place.
  OPENER_ASSERT_OK(ChangeRecord(ctx, *area, RecNo{1}, [](Record& r) {
    return r.PutNumber("VALOR", Dec("1"));
  }));
  EXPECT_TRUE(area->table().HoldsRecordLock(RecNo{1}));
}

TEST_F(RecordTableTest, ChangeRefusedByAnotherHoldersLockWritesNothing) {
  Result<std::unique_ptr<Table>> other = Table::Open(env, kPath, Sharing::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(RecNo{2}).ok());

  bool called = false;
  // The last argument, 1, appears on the fake clock as 1000 ms slept before the one box is shown.
  Status st = ChangeRecord(
      ctx, *area, RecNo{2},
      [&](Record& r) {
        called = true;
        return r.PutText("NOME", "X");
      },
      1);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  // The callback is never called when the lock is refused, so no record bytes are prepared or
  // written.
  EXPECT_FALSE(called);
  EXPECT_EQ(env.fake_clock().slept_ms(), 1000);  // REC_LOCK's wait, then its box
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(TrimmedOr(*area->table().Read(RecNo{2}), "NOME"), "BRUNO");
  EXPECT_FALSE(area->table().HoldsRecordLock(RecNo{2}));
}

TEST_F(RecordTableTest, FailedChangeWritesNothingAndLetsTheLockGo) {
  // The fixture leaves the area at eof, so ChangeCurrent returns kNotFound before locking anything
  // or showing a box.
  Status st = ChangeCurrent(ctx, *area, [](Record& r) {
    (void)r.PutText("NOME", "X");
    return r.PutNumber("VALOR", Dec("100000"));  // too wide: kInvalid
  });
  // At eof there is no current record: nothing is locked or shown.
  EXPECT_EQ(st.code(), StatusCode::kNotFound);
  EXPECT_TRUE(sink.boxes.empty());

  // On record 4 the callback fails after setting NOME to "X". That change is not written, and the
  // lock taken for it is released.
  OPENER_ASSERT_OK(area->GoTo(RecNo{4}));
  st = ChangeCurrent(ctx, *area, [](Record& r) {
    (void)r.PutText("NOME", "X");
    return r.PutNumber("VALOR", Dec("100000"));
  });
  EXPECT_EQ(st.code(), StatusCode::kInvalid);
  EXPECT_EQ(TrimmedOr(*area->table().Read(RecNo{4}), "NOME"), "DIANA");
  EXPECT_FALSE(area->table().HoldsRecordLock(RecNo{4}));
}

}  // namespace
}  // namespace dodu::store
