// The DBF codec: layouts that round-trip through a header, the header checks,
// field values as the file stores them, and damaged files.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "dbf_testutil.h"
#include "platform/memory_env.h"
#include "store/dbf_file.h"
#include "store/dbf_header.h"
#include "store/dbf_record.h"
#include "store/internal/dbf_format.h"

namespace dodu::store {
namespace {

using testing::C;
using testing::D;
using testing::Dec;
using testing::L;
using testing::M;
using testing::N;

TEST(DbfHeaderTest, LayoutsRoundTrip) {
  struct Case {
    const char* what;
    Layout layout;
  };
  const Case cases[] = {
      {"one of each type", {C("CPF", 11), N("V", 12, 2), D("DT"), L("OK"), M("TEXTO")}},
      {"C(512) across two descriptor bytes", {C("CPF", 11), C("I7_2", 512), N("I7_3", 12, 2)}},
      {"C(256) and C(65000)", {C("A", 256), C("B", 65000)}},
      {"159 fields", testing::WideLayout(159)},
      {"209 fields", testing::WideLayout(209)},
      {"widest numbers", {N("FR1", 18, 8), N("W", 20), N("ONE", 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfHeader h;
    h.fields = c.layout;
    h.record_count = 7;
    // Four distinct byte values, so any byte swapped or dropped in the generation field fails the
    // round trip.
    h.generation = 0x01020304;
    h.update_year = 2019;
    h.update_month = 12;
    h.update_day = 31;
    auto bytes = EncodeDbfHeader(h);
    ASSERT_OK(bytes);
    // The header is 32 fixed bytes, 32 per field descriptor and one terminator byte. For the
    // five-field case that is 32 + 160 + 1 = 193 bytes.
    EXPECT_EQ(bytes->size(), 32 + 32 * c.layout.size() + 1);
    EXPECT_EQ(static_cast<uint8_t>((*bytes)[dbf::kOffLanguageDriver]), 0x02);
    auto back = DecodeDbfHeader(*bytes, "T.DBF");
    ASSERT_OK(back);
    EXPECT_EQ(back->fields, c.layout);
    EXPECT_EQ(back->record_count, 7u);
    EXPECT_EQ(back->generation, 0x01020304u);
    EXPECT_EQ(back->update_year, 2019);
    // The record length is never set by the test; the encoder fills it into h. Comparing it with
    // the decoded value checks that both sides sum the fields the same way.
    EXPECT_EQ(back->record_length, h.record_length);
  }
}

TEST(DbfHeaderTest, ClipperLongTextStoresHighByteInDecimals) {
  DbfHeader h;
  h.fields = {C("I7_2", 512)};
  auto bytes = EncodeDbfHeader(h);
  ASSERT_OK(bytes);
  // 512 is 0x0200. Its low byte 0x00 goes to the length slot and its high byte 0x02 to the
  // decimals slot. This is how a text field wider than one byte of length is stored.
  EXPECT_EQ(static_cast<uint8_t>((*bytes)[32 + dbf::kDescLength]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>((*bytes)[32 + dbf::kDescDecimals]), 0x02);
  // One deletion-flag byte plus the 512 bytes of text.
  EXPECT_EQ(h.record_length, 513);
}

TEST(DbfHeaderTest, RefusesLayoutsItCannotStore) {
  // These layouts are, in order: no fields; a name longer than a descriptor holds; two names equal
  // apart from case; a numeric width of 21, one past the widest accepted; more decimals than width
  // 5 leaves room for; a date field six bytes wide; and 1 + 65000 + 600 = 65601 record bytes, past
  // what the 16-bit record length holds.
  const Layout bad[] = {
      {},
      {C("NAME_TOO_LONG", 1)},
      {C("A", 1), C("a", 2)},
      {N("N", 21)},
      {N("N", 5, 4)},
      {D("D") , {"X", FieldType::kDate, 6, 0}},
      {C("A", 65000), C("B", 600)},
  };
  for (const Layout& l : bad) {
    DbfHeader h;
    h.fields = l;
    auto r = EncodeDbfHeader(h);
    EXPECT_EQ(r.status().code(), StatusCode::kInvalid) << (l.empty() ? "(empty)" : l[0].name);
  }
}

// One byte of a header of {C("CPF", 11), N("V", 12, 2)} damaged.
struct HeaderDamage {
  const char* what;
  size_t offset;
  uint8_t value;
};
// In its first 32 bytes.
constexpr HeaderDamage kFirstBytesDamage[] = {
    {"unknown version", 0, 0x42},
    {"record length disagrees", dbf::kOffRecordLength, 99},
    {"header length too small", dbf::kOffHeaderLength, 40},
};

TEST(DbfHeaderTest, DecoderRejectsDamagedHeaders) {
  DbfHeader h;
  h.fields = {C("CPF", 11), N("V", 12, 2)};
  std::string good = *EncodeDbfHeader(h);
  std::vector<HeaderDamage> cases(std::begin(kFirstBytesDamage), std::end(kFirstBytesDamage));
  // Offset 32 + kDescType is the first descriptor's type. 32 + 64 = 96 is where the terminator of
  // a two-field header sits. 64 + kDescLength is the width of the second field, V, set past the
  // widest numeric accepted.
  cases.insert(cases.end(), {
                                {"unknown field type", 32 + dbf::kDescType, 'X'},
                                {"terminator missing", 32 + 64, 'Z'},
                                {"numeric width out of range", 64 + dbf::kDescLength, 30},
                            });
  for (const HeaderDamage& c : cases) {
    std::string b = good;
    // Exactly one byte is changed per case, so each rejection is tied to that single fault.
    b[c.offset] = static_cast<char>(c.value);
    EXPECT_EQ(DecodeDbfHeader(b, "T.DBF").status().code(), StatusCode::kCorrupt) << c.what;
  }
}

TEST(DbfValueTest, NumbersAreRightAlignedAndRefusedWhenTooWide) {
  struct Case {
    const char* value;
    int width, decimals;
    const char* stored;  // nullptr: refused
  };
  // Rounding is half away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13. With two
  // decimals, 1000000000 needs 13 characters in a width of 12, so it is refused. The same holds
  // for -999999999.99, where the sign is the thirteenth character.
  const Case cases[] = {
      {"12.34", 12, 2, "       12.34"},
      {"-0.5", 5, 2, "-0.50"},
      {"0.125", 6, 2, "  0.13"},
      {"-0.125", 6, 2, " -0.13"},
      {"999999999.99", 12, 2, "999999999.99"},
      {"1000000000", 12, 2, nullptr},
      {"-99999999.99", 12, 2, "-99999999.99"},
      {"-999999999.99", 12, 2, nullptr},
      {"7", 1, 0, "7"},
      {"10", 1, 0, nullptr},
      {"0.00000001", 18, 8, "        0.00000001"},
  };
  for (const Case& c : cases) {
    FieldSpec f = N("V", c.width, c.decimals);
    auto r = EncodeNumber(Dec(c.value), f);
    if (c.stored == nullptr) {
      EXPECT_EQ(r.status().code(), StatusCode::kInvalid) << c.value;
    } else {
      ASSERT_OK(r);
      EXPECT_EQ(*r, c.stored) << c.value;
      auto back = DecodeNumber(*r, f);
      ASSERT_OK(back);
      // The value read back is the input rounded to the field's decimals, not the input itself.
      EXPECT_EQ(*back, Dec(c.value).RoundHalfAway(c.decimals)) << c.value;
    }
  }
}

TEST(DbfValueTest, NumbersReadAsOtherToolsWriteThem) {
  FieldSpec f = N("V", 8, 2);
  // A blank field reads as zero. Leading zeros and trailing spaces are accepted. Stars and a comma
  // decimal point are kCorrupt, not zero.
  EXPECT_EQ(*DecodeNumber("        ", f), core::Decimal());
  EXPECT_EQ(*DecodeNumber("   12.5 ", f), Dec("12.5"));
  EXPECT_EQ(*DecodeNumber("00001234", f), Dec("1234"));
  EXPECT_EQ(DecodeNumber("********", f).status().code(), StatusCode::kCorrupt);
  EXPECT_EQ(DecodeNumber("  12,50 ", f).status().code(), StatusCode::kCorrupt);
}

TEST(RecordTest, TypedAccessByNameInAnyCase) {
  auto layout = std::make_shared<const RecordLayout>(*RecordLayout::Make(testing::SmallLayout()));
  Record r = Record::Blank(layout);
  ASSERT_OK(r.PutText("cpf", "12345678901"));
  ASSERT_OK(r.PutText("Nome", "JOS\x90"));  // "É" in cp850
  ASSERT_OK(r.PutNumber("valor", Dec("-1234.5")));
  ASSERT_OK(r.PutDate("DATA", *core::Date::FromYmd(2020, 6, 30)));
  ASSERT_OK(r.PutLogical("ativo", true));
  EXPECT_EQ(*r.GetText("CPF"), "12345678901");
  EXPECT_EQ(*r.GetTrimmed("NOME"), "JOS\x90");
  // GetText returns the whole 40-byte field with its padding; GetTrimmed drops the trailing
  // spaces.
  EXPECT_EQ(r.GetText("NOME")->size(), 40u);
  EXPECT_EQ(*r.GetNumber("VALOR"), Dec("-1234.50"));
  // -1234.5 is stored with the field's two decimals, right-aligned in 12 characters.
  EXPECT_EQ(*r.Raw("VALOR"), "    -1234.50");
  EXPECT_EQ(*r.Raw("DATA"), "20200630");
  EXPECT_EQ(r.GetDate("data")->Dtos(), "20200630");
  EXPECT_TRUE(*r.GetLogical("ATIVO"));
  EXPECT_TRUE(r.GetDate("DATA").ok());
  // Reading a date from the numeric field QTD is kInvalid, not a blank date.
  EXPECT_TRUE(r.GetDate("QTD").status().code() == StatusCode::kInvalid);
  EXPECT_TRUE(r.GetText("NOPE").status().IsNotFound());
  // A blank record reads as blank text, zero, blank date, false.
  Record b = Record::Blank(layout);
  EXPECT_EQ(*b.GetNumber("VALOR"), core::Decimal());
  EXPECT_TRUE(b.GetDate("DATA")->IsBlank());
  EXPECT_FALSE(*b.GetLogical("ATIVO"));
  EXPECT_FALSE(b.deleted());
}

TEST(RecordTest, FailedPutLeavesTheRecordAsItWas) {
  auto layout = std::make_shared<const RecordLayout>(*RecordLayout::Make(testing::SmallLayout()));
  Record r = Record::Blank(layout);
  ASSERT_OK(r.PutNumber("QTD", Dec("12")));
  std::string before = r.bytes();
  // 1000 is too wide for QTD. A raw value of the wrong length is also refused. Neither put may
  // touch the bytes.
  EXPECT_EQ(r.PutNumber("QTD", Dec("1000")).code(), StatusCode::kInvalid);
  EXPECT_EQ(r.PutRaw("QTD", "1").code(), StatusCode::kInvalid);
  EXPECT_EQ(r.bytes(), before);
  // Text longer than its field is cut, as the xBase REPLACE does.
  ASSERT_OK(r.PutText("CPF", "123456789012345"));
  EXPECT_EQ(*r.GetText("CPF"), "12345678901");
}

// Every prefix of a small table file: the open fails with kCorrupt, or succeeds
// with exactly the records the prefix holds whole, each as written.
TEST(DbfFileTest, EveryPrefixFailsCleanly) {
  platform::MemoryEnv env;
  std::vector<std::string> records;
  std::string whole;
  {
    auto t = Table::Create(env, "/T.DBF", {C("CPF", 11), N("V", 6, 2), D("DT"), L("OK")},
                           Sharing::kExclusive);
    ASSERT_OK(t);
    for (int i = 1; i <= 3; ++i) {
      Record r = (*t)->BlankRecord();
      ASSERT_OK(r.PutText("CPF", std::to_string(i * 111)));
      ASSERT_OK(r.PutNumber("V", Dec("1.5")));
      ASSERT_OK((*t)->Append(r));
      records.push_back(r.bytes());
    }
  }
  auto full = platform::ReadWholeFile(env, "/T.DBF");
  ASSERT_OK(full);
  whole = *full;
  // Four fields give 32 + 128 + 1 = 161 header bytes. Each record is 1 + 11 + 6 + 8 + 1 = 27
  // bytes, and one more byte follows the records.
  size_t header = 32 + 4 * 32 + 1;
  size_t reclen = 1 + 11 + 6 + 8 + 1;
  ASSERT_EQ(whole.size(), header + 3 * reclen + 1);
  for (size_t len = 0; len < whole.size(); ++len) {
    SCOPED_TRACE("prefix of " + std::to_string(len) + " bytes");
    ASSERT_OK(platform::WriteFileAtomic(env, "/P.DBF", std::string_view(whole).substr(0, len)));
    auto f = DbfFile::Open(env, "/P.DBF", false);
    if (!f.ok()) {
      EXPECT_EQ(f.status().code(), StatusCode::kCorrupt) << f.status().ToString();
      // The only prefixes allowed to fail are those that cut the header itself.
      EXPECT_LT(len, header);
      continue;
    }
    // Partial records are not counted. For example, a 200-byte prefix holds (200 - 161) / 27 = 1
    // whole record.
    size_t expect = (len - header) / reclen;
    ASSERT_EQ((*f)->record_count(), expect);
    for (size_t i = 0; i < expect; ++i) EXPECT_EQ(*(*f)->ReadRecord(RecNo{uint32_t(i + 1)}), records[i]);
    // Reading one past the whole records is NotFound, so a cut record is never returned as data.
    EXPECT_TRUE((*f)->ReadRecord(RecNo{uint32_t(expect + 1)}).status().IsNotFound());
  }
}

TEST(DbfFileTest, RecordWithoutDeletionFlagIsCorrupt) {
  platform::MemoryEnv env;
  {
    auto t = Table::Create(env, "/T.DBF", {C("A", 2)}, Sharing::kExclusive);
    ASSERT_OK(t);
    ASSERT_OK((*t)->AppendBlank());
  }
  auto bytes = *platform::ReadWholeFile(env, "/T.DBF");
  // The header of a one-field table is 65 bytes long, so byte 65 is the deletion flag of record 1.
  // The open still succeeds; only reading that record is kCorrupt.
  bytes[32 + 32 + 1] = 'Q';
  ASSERT_OK(platform::WriteFileAtomic(env, "/T.DBF", bytes));
  auto f = DbfFile::Open(env, "/T.DBF", false);
  ASSERT_OK(f);
  EXPECT_EQ((*f)->ReadRecord(RecNo{1}).status().code(), StatusCode::kCorrupt);
}

// A header whose field descriptors the process has met before is trusted for
// them only: damage in its first bytes is still found.
TEST(DbfFileTest, DamagedFirstBytesAreFoundWhenTheFieldsAreKnown) {
  platform::MemoryEnv env;
  {
    auto t = Table::Create(env, "/T.DBF", {C("CPF", 11), N("V", 12, 2)}, Sharing::kExclusive);
    ASSERT_OK(t);
    ASSERT_OK((*t)->AppendBlank());
  }
  ASSERT_OK(DbfFile::Open(env, "/T.DBF", false));  // its descriptors decoded once
  const std::string good = *platform::ReadWholeFile(env, "/T.DBF");
  // These are the same first-byte damages as in the decoder test. They must be caught even after
  // the descriptors were decoded once, since only the descriptors are trusted again.
  for (const HeaderDamage& c : kFirstBytesDamage) {
    std::string b = good;
    b[c.offset] = static_cast<char>(c.value);
    ASSERT_OK(platform::WriteFileAtomic(env, "/D.DBF", b));
    EXPECT_EQ(DbfFile::Open(env, "/D.DBF", false).status().code(), StatusCode::kCorrupt) << c.what;
  }
  // Undamaged, it opens with the fields its header names.
  ASSERT_OK(platform::WriteFileAtomic(env, "/D.DBF", good));
  auto f = DbfFile::Open(env, "/D.DBF", false);
  ASSERT_OK(f);
  // The good file, written over the damaged one at the same path, must open with its own two
  // fields. The damaged file's header must not be reused.
  ASSERT_EQ((*f)->header().fields.size(), 2u);
  EXPECT_EQ((*f)->header().fields[1].decimals, 2);
  EXPECT_EQ((*f)->record_count(), 1u);
}

}  // namespace
}  // namespace dodu::store
