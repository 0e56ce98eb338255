// The folder kept in memory: what lies under it never reaches the Env below,
// everything else does, and what was on disk there before stays untouched.
#include "platform/folder_in_memory_env.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/testutil.h"

namespace dodu::platform {
namespace {

using ::dodu::testing::Bytes;

class FolderInMemoryEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(disk_.PutFile("/inst/TRAB99/OLD.DBF", "left by a station"));
    ASSERT_OK(disk_.PutFile("/inst/CONFIG.DBF", "settings"));
  }
  MemoryEnv disk_;  // stands for the disk below
  FolderInMemoryEnv env_{disk_};
};

TEST_F(FolderInMemoryEnvTest, FilesUnderTheFolderStayOffTheDisk) {
  ASSERT_OK(env_.KeepInMemory("/inst/TRAB99/"));
  EXPECT_EQ(env_.kept_folder(), "/inst/TRAB99");
  {
    auto f = env_.Open("/inst/TRAB99/TMP_0199.DBF", OpenMode::kCreateNew);
    ASSERT_OK(f);
    ASSERT_OK((*f)->WriteAt(0, Bytes("work copy")));
    ASSERT_OK((*f)->TryLock(0, 1, LockType::kExclusive));
  }
  ASSERT_OK(env_.Rename("/inst/TRAB99/TMP_0199.DBF", "/inst/TRAB99/TMP_0299.DBF"));
  EXPECT_TRUE(env_.Exists("/inst/TRAB99/TMP_0299.DBF"));
  EXPECT_FALSE(disk_.Exists("/inst/TRAB99/TMP_0299.DBF"));
  EXPECT_FALSE(disk_.Exists("/inst/TRAB99/TMP_0199.DBF"));
  EXPECT_EQ(*ReadWholeFile(env_, "/inst/TRAB99/TMP_0299.DBF"), "work copy");

  // The folder's listing is the memory's; the disk's file there is out of
  // sight, and untouched.
  auto listed = env_.ListDir("/inst/TRAB99");
  ASSERT_OK(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "TMP_0299.DBF");
  EXPECT_FALSE(env_.Exists("/inst/TRAB99/OLD.DBF"));
  EXPECT_EQ(*ReadWholeFile(disk_, "/inst/TRAB99/OLD.DBF"), "left by a station");

  // The folder itself and everything outside it are the disk's.
  EXPECT_TRUE(env_.IsDirectory("/inst/TRAB99"));
  EXPECT_EQ(*ReadWholeFile(env_, "/inst/CONFIG.DBF"), "settings");
  ASSERT_OK(WriteFileAtomic(env_, "/inst/NEW.DBF", "on disk"));
  EXPECT_EQ(*ReadWholeFile(disk_, "/inst/NEW.DBF"), "on disk");
  // A look-alike name beside the folder is not in it.
  ASSERT_OK(WriteFileAtomic(env_, "/inst/TRAB990", "beside"));
  EXPECT_TRUE(disk_.Exists("/inst/TRAB990"));

  ASSERT_OK(env_.Remove("/inst/TRAB99/TMP_0299.DBF"));
  EXPECT_FALSE(env_.Exists("/inst/TRAB99/TMP_0299.DBF"));
}

TEST_F(FolderInMemoryEnvTest, RefusesWhatItCannotKeepApart) {
  // Before any folder is kept, every call is the disk's.
  ASSERT_OK(WriteFileAtomic(env_, "/inst/TRAB99/A.DBF", "a"));
  EXPECT_TRUE(disk_.Exists("/inst/TRAB99/A.DBF"));

  EXPECT_EQ(env_.KeepInMemory("TRAB99").code(), StatusCode::kInvalid);
  EXPECT_EQ(env_.KeepInMemory("/").code(), StatusCode::kInvalid);
  ASSERT_OK(env_.KeepInMemory("/inst/TRAB99"));
  EXPECT_EQ(env_.KeepInMemory("/inst/OTHER").code(), StatusCode::kInvalid);

  ASSERT_OK(WriteFileAtomic(env_, "/inst/TRAB99/B.DBF", "b"));
  EXPECT_EQ(env_.Rename("/inst/TRAB99/B.DBF", "/inst/B.DBF").code(), StatusCode::kInvalid);
  EXPECT_EQ(env_.Rename("/inst/CONFIG.DBF", "/inst/TRAB99/CONFIG.DBF").code(),
            StatusCode::kInvalid);
  EXPECT_TRUE(env_.Exists("/inst/TRAB99/B.DBF"));
  EXPECT_TRUE(disk_.Exists("/inst/CONFIG.DBF"));
}

}  // namespace
}  // namespace dodu::platform
