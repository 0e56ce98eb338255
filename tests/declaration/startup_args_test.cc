/*
 * These tests cover the start-up helpers that turn the command line and environment into a
 * two-digit terminal number and an installation folder. TerminalFromArgs yields a terminal,
 * nothing, or a kInvalid status. TerminalFromAnswer and MakeTerminalQuestion cover the interactive
 * terminal question. ResolveInstallFolder is checked once with an injected existence test and once
 * through a MemoryEnv and a drive map. The table-driven cases label each expectation with its
 * inputs, so a failure names them.
 */
#include "declaration/startup_args.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/memory_env.h"

namespace dodu::declaration {
namespace {

using Opt = std::optional<std::string>;

TEST(StartupArgsTest, InstallFolderVariableName) {
  // DIR2020 is also the variable that the environment test below sets and clears.
  EXPECT_EQ(InstallFolderVariable("20"), "DIR2020");
}

// Fault mended: the terminal number was taken as given and padded, so "7a", "123"
// or "-1" named per-terminal files and settings records after it. Only one or two
// digits are accepted; anything else stops the start-up with a message.
TEST(StartupArgsTest, TerminalNumberFromCommandLineAndTerminalVariable) {
  // `want` is checked only when `invalid` is false; an invalid case must instead fail with
  // kInvalid and carry the digit message.
  struct Case {
    Opt command_line;
    Opt terminal_env;
    Opt want;          // the terminal, or nullopt when none was given
    bool invalid = false;
  } cases[] = {
      {"7", std::nullopt, "07"},
      {"07", std::nullopt, "07"},
      {"12", std::nullopt, "12"},
      {"0", std::nullopt, "00"},
      {" 5 ", std::nullopt, "05"},
      {"3", "9", "09"},              // TERMINAL wins
      {"3", "", "03"},               // set but empty: the command line counts
      {"3", "   ", "03"},
      {std::nullopt, "44", "44"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"123", std::nullopt, std::nullopt, true},
      {"7a", std::nullopt, std::nullopt, true},
      {"-1", std::nullopt, std::nullopt, true},
      {"+1", std::nullopt, std::nullopt, true},
      {"1 2", std::nullopt, std::nullopt, true},
      {"12", "x", std::nullopt, true},  // a bad TERMINAL is not passed over
      {"\xd9\xa3", std::nullopt, std::nullopt, true},  // a digit of another script
  };
  for (const Case& c : cases) {
    // A non-blank TERMINAL takes precedence. Values are trimmed and padded, so " 5 " gives "05",
    // and "3" with TERMINAL "9" gives "09".
    auto r = TerminalFromArgs(c.command_line, c.terminal_env);
    std::string label = "cmd=" + c.command_line.value_or("<none>") +
                        " TERMINAL=" + c.terminal_env.value_or("<none>");
    if (c.invalid) {
      ASSERT_FALSE(r.ok()) << label;
      EXPECT_EQ(r.status().code(), StatusCode::kInvalid) << label;
      // The check looks for a fragment of the program's Portuguese text, so rewording that message
      // breaks it.
      EXPECT_NE(r.status().message().find("um ou dois dígitos"), std::string::npos) << label;
    } else {
      ASSERT_TRUE(r.ok()) << label << ": " << r.status().ToString();
      EXPECT_EQ(*r, c.want) << label;
    }
  }
}

TEST(StartupArgsTest, MessageNamesTheValueAndWhereItCameFrom) {
  // The command-line "1" is valid, yet the bad TERMINAL alone fails the call. Its message must
  // quote the value and name the variable.
  auto r = TerminalFromArgs("1", "abc");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.status().message().find("\"abc\""), std::string::npos);
  EXPECT_NE(r.status().message().find("TERMINAL"), std::string::npos);
}

TEST(StartupArgsTest, AnswerOfTheTerminalQuestion) {
  struct Case {
    const char* answer;
    const char* want;
  } cases[] = {{"", "00"}, {"  ", "00"}, {"4", "04"}, {"31", "31"}, {"x", "00"}, {"100", "00"}};
  // Unlike TerminalFromArgs, an unusable answer does not fail but becomes "00": blank, "x" and
  // "100" all give "00".
  for (const Case& c : cases) EXPECT_EQ(TerminalFromAnswer(c.answer), c.want) << c.answer;
}

TEST(StartupArgsTest, TerminalQuestionWindow) {
  // Without a proposal the window asks for a number. A valid proposal such as "3" turns it into a
  // confirmation showing "03".
  TerminalQuestion ask = MakeTerminalQuestion("ANA", std::nullopt);
  EXPECT_EQ(ask.title, "Terminal");
  EXPECT_EQ(ask.operator_name, "ANA");
  EXPECT_EQ(ask.prompt, " Informe o nro. do terminal.");
  EXPECT_EQ(ask.proposal, "");
  TerminalQuestion confirm = MakeTerminalQuestion(std::nullopt, "3");
  EXPECT_EQ(confirm.prompt, " Confirme o nro. do terminal.");
  EXPECT_EQ(confirm.proposal, "03");
  // A proposal that is no terminal number is not offered.
  EXPECT_EQ(MakeTerminalQuestion("ANA", "xyz").prompt, " Informe o nro. do terminal.");
}

TEST(StartupArgsTest, InstallationFolder) {
  std::set<std::string> existing = {"/srv/dodu", "C:\\DODU2020"};
  // Only the two folders in `existing` count as present.
  auto exists = [&](const std::string& f) { return existing.count(f) > 0; };
  struct Case {
    Opt variable;
    const char* rotadef;
    const char* arqdef;
    Opt message;
  } cases[] = {
      {"/srv/dodu", "/srv/dodu", "/srv/dodu/", std::nullopt},
      {"C:\\DODU2020", "C:\\DODU2020", "C:\\DODU2020\\", std::nullopt},
      {std::nullopt, "/home/op", "/home/op/", std::nullopt},
      {"", "/home/op", "/home/op/", std::nullopt},
      {"/srv/nada", "/home/op", "/home/op/",
       "<Dir> /srv/nadanão encontrado. Assumindo o padrão!"},
  };
  for (const Case& c : cases) {
    // arqdef is rotadef plus a separator in its own style: "\\" after "C:\\DODU2020", "/" after
    // "/srv/dodu". An unset, empty or missing folder falls back to "/home/op", and only the
    // missing one sets a message.
    InstallFolder f = ResolveInstallFolder(c.variable, exists, "/home/op");
    std::string label = c.variable.value_or("<unset>");
    EXPECT_EQ(f.rotadef, c.rotadef) << label;
    EXPECT_EQ(f.arqdef, c.arqdef) << label;
    // dirdef keeps the variable as given, even a rejected "/srv/nada".
    EXPECT_EQ(f.dirdef, c.variable.value_or("")) << label;
    EXPECT_EQ(f.status_message, c.message) << label;
  }
}

TEST(StartupArgsTest, InstallationFolderFromTheEnvironmentThroughTheDriveMap) {
  platform::MemoryEnv env;
  // The folder is created as "Dodu2020" while the variable says "DODU2020", so the first case
  // tests a case-insensitive match that keeps the variable's spelling.
  ASSERT_TRUE(env.CreateDir("/srv/d/Dodu2020").ok());
  ASSERT_TRUE(env.CreateDir("/srv/d/arquivo").ok());
  ASSERT_TRUE(env.Open("/srv/d/arquivo/x.txt", platform::OpenMode::kCreate).ok());
  platform::PathMap drives;
  ASSERT_TRUE(drives.SetDrive('D', "/srv/d").ok());
  struct Case {
    Opt variable;
    const char* rotadef;
    bool message;
  } cases[] = {
      {"D:\\DODU2020", "D:\\DODU2020", false},  // case-insensitive, as on the office's drive
      {"/srv/d/Dodu2020", "/srv/d/Dodu2020", false},
      {"E:\\DODU2020", "/cwd", true},             // unmapped drive
      {"D:\\arquivo\\x.txt", "/cwd", true},       // a file is no folder
      {std::nullopt, "/cwd", false},
  };
  for (const Case& c : cases) {
    if (c.variable) {
      // The same env serves every case, so each case sets or clears DIR2020 itself; otherwise the
      // previous case's value would carry over.
      env.SetEnv("DIR2020", *c.variable);
    } else {
      env.UnsetEnv("DIR2020");
    }
    // An unmapped drive or a file falls back to "/cwd" with a message, while an unset variable
    // falls back silently.
    InstallFolder f = ResolveInstallFolder(env, drives, "/cwd");
    EXPECT_EQ(f.rotadef, c.rotadef) << c.variable.value_or("<unset>");
    EXPECT_EQ(f.status_message.has_value(), c.message) << c.variable.value_or("<unset>");
  }
}

}  // namespace
}  // namespace dodu::declaration
