#include "screen/form.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "screen/edit_testutil.h"
#include "screen/toolkit.h"
#include "screen/virtual_terminal.h"

namespace dodu::screen {
namespace {

using core::Date;
using core::Decimal;

using testing::Num;

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    vars.Define("VALOR", Num("0"));
    vars.Define("DATA", Date());
    vars.Define("CPF", std::string(11, ' '));
    vars.Define("NOME", std::string(20, ' '));
  }

  std::vector<FormField> Fields() {
    return {
        {2, 10, "VALOR", "@Ez 99,999,999.99", 0, nullptr, nullptr},
        {3, 10, "DATA", "", 0, nullptr, nullptr},
        {4, 10, "CPF", "@R 999.999.999-99", 0, nullptr, nullptr},
        {5, 10, "NOME", "@!", 0, nullptr, nullptr},
    };
  }

  EditValue Var(const char* name) { return *vars.Get(name); }

  VirtualTerminal term;
  Toolkit tk{term};
  MapVariableStore vars;
};

TEST_F(FormTest, TypedFieldsAreReadBack) {
  // The date and the CPF fill their last positions and move on by themselves.
  term.Feed("1234,5{Enter}3006202012345678909joão da silva{Enter}");
  Form form(tk, vars, Fields());
  auto r = form.Read();
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->end, FormEnd::kSaved);
  EXPECT_EQ(r->last_field, 3);
  EXPECT_TRUE(Var("VALOR") == Num("1234.50"));
  EXPECT_TRUE(Var("DATA") == EditValue(*Date::FromYmd(2020, 6, 30)));
  EXPECT_TRUE(Var("CPF") == EditValue(std::string("12345678909")));
  EXPECT_TRUE(Var("NOME") == EditValue(core::Cp850("JOãO DA SILVA       ")));
  // Shown again through their pictures, in the colour of a waiting field.
  EXPECT_EQ(term.Text(2, 10, 13), "     1.234,50");
  EXPECT_EQ(term.Text(4, 10, 14), "123.456.789-09");
  EXPECT_EQ(term.At(2, 10).attr, FormOptions().inactive_attr);
}

// Fault: a full field moves on by itself, so the Enter typed after a full
// date or CPF was taken by the next field, which was left empty and the
// name typed after it went nowhere. An Enter in the same burst (typed before
// the field filled, or within the burst's time) confirms the full field;
// one typed later acts on the next field.
TEST_F(FormTest, EnterTypedWithAFullFieldConfirmsIt) {
  struct Case {
    const char* script;
    const char* name;  // NOME at the end
  } cases[] = {
      {"{Enter}3006202012345678909{Enter}ana{Enter}", "ANA                 "},
      {"{Enter}30062020{Enter}12345678909{Enter}ana{Enter}", "ANA                 "},
      {"{Enter}3006202012345678909{Wait 50}{Enter}ana{Enter}", "ANA                 "},
      // Typed a second later: a new key, for the name.
      {"{Enter}3006202012345678909{Wait 1000}{Enter}", "                    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    VirtualTerminal t;
    t.set_types_in_bursts(true);
    Toolkit k{t};
    MapVariableStore v;
    v.Define("VALOR", Num("0"));
    v.Define("DATA", Date());
    v.Define("CPF", std::string(11, ' '));
    v.Define("NOME", std::string(20, ' '));
    t.Feed(c.script);
    Form form(k, v, Fields());
    auto r = form.Read();
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(r->end, FormEnd::kSaved);
    EXPECT_TRUE(*v.Get("CPF") == EditValue(std::string("12345678909")));
    EXPECT_TRUE(*v.Get("NOME") == EditValue(std::string(c.name)));
  }
}

TEST_F(FormTest, ActiveFieldHasTheActiveColourAndCursor) {
  term.Feed("12");
  Form form(tk, vars, Fields());
  EXPECT_THROW((void)form.Read(), ScriptExhausted);
  EXPECT_EQ(term.At(2, 10).attr, FormOptions().active_attr);
  EXPECT_EQ(term.At(3, 10).attr, FormOptions().inactive_attr);
  EXPECT_EQ(term.cursor_row(), 2);
  // "12" took positions 0 and 1; the cursor stepped over the separator.
  EXPECT_EQ(term.cursor_col(), 13);
}

TEST_F(FormTest, RefusingValidKeepsTheCursor) {
  std::vector<FormField> fields = Fields();
  int asked = 0;
  fields[0].valid = [&](VariableStore& v, ActiveField& f) {
    ++asked;
    EXPECT_EQ(f.name(), "VALOR");
    return !std::get<Decimal>(*v.Get("VALOR")).IsZero();
  };
  // Enter on a zero is refused; the field stays and takes the next keys.
  term.Feed("{Enter}7{Enter}{PgDn}");
  Form form(tk, vars, fields);
  auto r = form.Read();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Var("VALOR") == Num("7"));
  EXPECT_EQ(r->last_field, 1);
  EXPECT_EQ(r->key, Key::Named(KeyType::kPgDn));
}

TEST_F(FormTest, FalseWhenSkipsTheField) {
  std::vector<FormField> fields = Fields();
  fields[1].when = [](VariableStore&) { return false; };
  term.Feed("5{Enter}111{Up}");
  Form form(tk, vars, fields);
  EXPECT_THROW((void)form.Read(), ScriptExhausted);
  // "111" went into the CPF, and Up skipped the date back to the value.
  EXPECT_TRUE(Var("CPF") == EditValue(std::string("111        ")));
  EXPECT_EQ(term.cursor_row(), 2);
}

TEST_F(FormTest, NoEnterableFieldEndsAtOnce) {
  std::vector<FormField> fields = Fields();
  for (FormField& f : fields) f.when = [](VariableStore&) { return false; };
  Form form(tk, vars, fields);
  auto r = form.Read();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->end, FormEnd::kNoFields);
}

TEST_F(FormTest, LeavingKeysAreReported) {
  struct Case {
    const char* script;
    FormEnd end;
    Key key;
  } cases[] = {
      {"{Tab}", FormEnd::kExitKey, Key::Named(KeyType::kTab)},
      {"{Shift Tab}", FormEnd::kExitKey, Key::Named(KeyType::kShiftTab)},
      {"{F5}", FormEnd::kExitKey, Key::F(5)},
      {"{Ctrl W}", FormEnd::kSaved, Key::Ctrl('W')},
      {"{PgDn}", FormEnd::kSaved, Key::Named(KeyType::kPgDn)},
      {"{Esc}", FormEnd::kEscaped, Key::Esc()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    VirtualTerminal t;
    Toolkit k(t);
    t.Feed(std::string("{Down}{Down}9") + c.script);
    Form form(k, vars, Fields());
    auto r = form.Read();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->end, c.end);
    EXPECT_EQ(r->key, c.key);
    EXPECT_EQ(r->last_field, 2);
  }
}

TEST_F(FormTest, EscPutsBackEveryChangedVariable) {
  term.Feed("55{Enter}01012020{Enter}{Esc}");
  Form form(tk, vars, Fields());
  auto r = form.Read();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->end, FormEnd::kEscaped);
  EXPECT_TRUE(Var("VALOR") == Num("0"));
  EXPECT_TRUE(Var("DATA") == EditValue(Date()));
}

// The declaration screens' Esc: the fields left keep their values; the one
// being typed, or holding a value its VALID refused, goes back.
TEST_F(FormTest, EscCanKeepTheFieldsAlreadyLeft) {
  std::vector<FormField> fields = Fields();
  fields[2].valid = [](VariableStore&, ActiveField&) { return false; };
  FormOptions options;
  options.esc_keeps_left_fields = true;
  struct Case {
    const char* keys;
    EditValue valor, data, cpf;
  } cases[] = {
      {"55{Enter}01012020{Esc}", Num("55"), *Date::FromYmd(2020, 1, 1), std::string(11, ' ')},
      {"55{Enter}0101{Esc}", Num("55"), Date(), std::string(11, ' ')},
      {"55{Enter}{Enter}52998224725{Enter}{Esc}", Num("55"), Date(), std::string(11, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(vars.Set("VALOR", Num("0")).ok());
    ASSERT_TRUE(vars.Set("DATA", Date()).ok());
    ASSERT_TRUE(vars.Set("CPF", std::string(11, ' ')).ok());
    term.Feed(c.keys);
    Form form(tk, vars, fields, options);
    auto r = form.Read();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->end, FormEnd::kEscaped);
    EXPECT_TRUE(Var("VALOR") == c.valor);
    EXPECT_TRUE(Var("DATA") == c.data);
    EXPECT_TRUE(Var("CPF") == c.cpf);
  }
}

TEST_F(FormTest, ImpossibleDateHoldsTheCursor) {
  term.Feed("{Down}31022020{Enter}");
  Form form(tk, vars, Fields());
  EXPECT_THROW((void)form.Read(), ScriptExhausted);
  EXPECT_EQ(term.cursor_row(), 3);
  EXPECT_TRUE(Var("DATA") == EditValue(Date()));
}

// A date that does not exist (31/02) was refused without a word: the cursor
// just stayed. The refusal is now said in an error box naming the date.
TEST_F(FormTest, ImpossibleDateIsToldInABox) {
  term.Feed("{Down}31022019");
  Form form(tk, vars, Fields());
  EXPECT_THROW((void)form.Read(), ScriptExhausted);
  bool told = false;
  for (int r = 0; r < kScreenRows; ++r) {
    told = told || term.Row(r).find(core::Cp850("Data inválida: 31/02/2019")) != std::string::npos;
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(Var("DATA") == EditValue(Date()));
}

// After that refusal the cursor stood past the field's end, where nothing could
// be typed: the right date typed next was lost. It is typed from the start.
TEST_F(FormTest, DateTypedAgainAfterAnImpossibleOneIsTaken) {
  term.Feed("{Down}31022019{Enter}01022019{PgDn}");
  Form form(tk, vars, Fields());
  auto r = form.Read();
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(Var("DATA") == EditValue(*Date::FromYmd(2019, 2, 1)));
}

// After VALID refused a CPF the cursor stayed past the field's end, so the
// CPF typed again did not replace the refused one. It now starts over.
TEST_F(FormTest, ValueTypedAfterARefusalReplacesTheRefusedOne) {
  std::vector<FormField> fields = Fields();
  fields[2].valid = [](VariableStore& v, ActiveField&) {
    return std::get<std::string>(*v.Get("CPF")) != "11111111111";
  };
  term.Feed("{Down}{Down}11111111111" "12345678909{PgDn}");
  Form form(tk, vars, fields);
  auto r = form.Read();
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(Var("CPF") == EditValue(std::string("12345678909")));
}

// Forms that leave on Esc keeping what was typed ran the field's VALID
// first: a VALID that refuses a blank answer kept the form on the screen
// whatever was pressed. kLeaveAnyway always ends the form; a refused value
// goes back.
TEST_F(FormTest, LeaveAnywayEndsTheFormEvenWhenValidRefuses) {
  struct Case {
    const char* keys;
    const char* kept;  // NOME afterwards
  };
  const Case cases[] = {
      {"{Esc}", "ANTIGO"},           // nothing typed: no check, the value stays
      {"RECUSADO{Esc}", "ANTIGO"},   // refused by VALID: the value goes back
      {"NOVONOME{Esc}", "NOVONOME"},  // taken by VALID: kept
  };
  for (const Case& c : cases) {
    vars.Define("NOME", std::string("ANTIGO") + std::string(14, ' '));
    std::vector<FormField> fields = {{5, 10, "NOME", "@!", 0, nullptr, nullptr}};
    fields[0].valid = [](VariableStore& v, ActiveField&) {
      const std::string name = std::get<std::string>(*v.Get("NOME"));
      return name.find_first_not_of(' ') != std::string::npos && name.rfind("RECUSADO", 0) != 0;
    };
    FormOptions o;
    o.hot_keys.push_back(HotKey{Key::Esc(), [](Toolkit&, VariableStore&, ActiveField&) {
                                  return HotKeyAction::kLeaveAnyway;
                                }});
    term.Feed(c.keys);
    Form form(tk, vars, fields, o);
    auto r = form.Read();
    ASSERT_TRUE(r.ok()) << c.keys << ": " << r.status().ToString();
    EXPECT_EQ(r->end, FormEnd::kExitKey) << c.keys;
    std::string name = std::get<std::string>(Var("NOME"));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, c.kept) << c.keys;
  }
}

TEST_F(FormTest, HotKeyReachesTheActiveField) {
  FormOptions options;
  std::string seen;
  options.hot_keys.push_back(
      {Key::F(2), [&](Toolkit&, VariableStore&, ActiveField& f) {
         seen = f.name();
         EXPECT_TRUE(f.set_value(Num("42")).ok());
         return HotKeyAction::kContinue;
       }});
  // F2 is also an exit key by default: the hot key comes first.
  term.Feed("{F2}{PgDn}");
  Form form(tk, vars, Fields(), options);
  auto r = form.Read();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(seen, "VALOR");
  EXPECT_TRUE(Var("VALOR") == Num("42"));
}

TEST_F(FormTest, PasteAndCopy) {
  // Pasted text is cut to the field's width; a number is read by its value.
  term.set_clipboard_text("1.234,56");
  term.Feed("{Ctrl V}{Ctrl C}{Down}{Down}{Down}");
  term.Feed("{Ctrl V}{PgDn}");
  Form form(tk, vars, Fields());
  // The second paste (into NOME) comes after the clipboard was replaced by the copy.
  auto r = form.Read();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(Var("VALOR") == Num("1234.56"));
  ASSERT_EQ(term.clipboard_sets().size(), 1u);
  EXPECT_EQ(term.clipboard_sets()[0], "1234,56");
  EXPECT_TRUE(Var("NOME") == EditValue(std::string("1234,56             ")));
}

TEST_F(FormTest, AHiddenFieldNeverShowsNorCopiesWhatWasTyped) {
  std::vector<FormField> fields = Fields();
  fields[3].hidden = true;
  term.Feed("{Down}{Down}{Down}se nha{Ctrl C}");
  // While it is typed, and after it was left.
  std::string while_typed;
  HotKey peek{Key::F(9), [&](Toolkit&, VariableStore&, ActiveField&) {
                while_typed = term.Text(5, 10, 20);
                return HotKeyAction::kContinue;
              }};
  term.Feed("{F9}{Enter}");
  FormOptions options;
  options.hot_keys.push_back(peek);
  Form form(tk, vars, fields, options);
  ASSERT_TRUE(form.Read().ok());
  EXPECT_TRUE(Var("NOME") == EditValue(std::string("SE NHA              ")));
  EXPECT_EQ(while_typed, "******              ");
  EXPECT_EQ(term.Text(5, 10, 20), "******              ");
  EXPECT_TRUE(term.clipboard_sets().empty());
}

}  // namespace
}  // namespace dodu::screen
