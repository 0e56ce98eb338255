#include "print/run_group.h"

#include <gtest/gtest.h>

namespace dodu::print {
namespace {

using Cpfs = std::vector<std::string>;

TEST(RunGroupTest, GroupFileLines) {
  // Group files read as 15-byte blocks took the CPF from bytes 2..12 of each
  // block: one line ending in LF alone shifted every later CPF, and a last
  // line without its end was lost. Lines are read as lines.
  struct Case {
    const char* what;
    std::string bytes;
    Cpfs cpfs;
  } cases[] = {
      {"as written", "\"11144477735\"\r\n\"52998224725\"\r\n", {"11144477735", "52998224725"}},
      {"LF ends", "\"11144477735\"\n\"52998224725\"\n", {"11144477735", "52998224725"}},
      {"mixed ends, last line without one", "\"11144477735\"\n\"52998224725\"\r\n\"39053344705\"",
       {"11144477735", "52998224725", "39053344705"}},
      {"blanks and no quotes", "  11144477735  \r\n\t\"52998224725\" \r\n",
       {"11144477735", "52998224725"}},
      {"not 11 digits", "\"1114447773\"\r\n\"111444777350\"\r\n\"1114447773X\"\r\n\"\"\r\n", {}},
      {"blank lines and a repeated CPF", "\r\n\"11144477735\"\r\n\r\n\"11144477735\"\r\n",
       {"11144477735"}},
      {"an end-of-file byte", "\"11144477735\"\r\n\x1A", {"11144477735"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGroupFile(c.bytes), c.cpfs) << c.what;
}

TEST(RunGroupTest, WrittenFileReadsBack) {
  const Cpfs cpfs = {"11144477735", "52998224725"};
  EXPECT_EQ(GroupFileText(cpfs), "\"11144477735\"\r\n\"52998224725\"\r\n");
  EXPECT_EQ(ParseGroupFile(GroupFileText(cpfs)), cpfs);
}

TEST(RunGroupTest, GroupNamesAndFileNames) {
  EXPECT_EQ(GroupName("  CLIENTES  "), "CLIENTES");
  EXPECT_EQ(GroupName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(GroupName("   "), "");
  EXPECT_EQ(GroupFileName("CLIENTES"), "CLIENTES.grp");
  EXPECT_EQ(GroupFileName(""), "");
  // A typed name never leaves the installation folder.
  EXPECT_EQ(GroupFileName("../../X/Y"), "____X_Y.grp");
  EXPECT_EQ(GroupFileName("S\x80O PAULO"), "S\xC3\x87O PAULO.grp");
}

}  // namespace
}  // namespace dodu::print
