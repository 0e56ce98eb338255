// The carry-over of the cash-book program's tables: a Talvo data folder
// written through the store with only the fields the conversion reads (one
// version without OPTA and CAEPF), carried into new and registered taxpayers
// of the destination with both answers.
#include "import/talvo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/codepage.h"
#include "import/apply.h"
#include "store/table.h"
#include "store_fixture.h"

namespace dodu::import {
namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

constexpr char kAna[] = "22222222303";  // new in the destination
constexpr char kBia[] = "33333333404";  // registered, with her own lines

store::FieldSpec C(const char* n, int len) { return {n, store::FieldType::kChar, len, 0}; }
store::FieldSpec N(std::string n, int len, int dec = 0) {
  return {n, store::FieldType::kNumeric, len, dec};
}
store::FieldSpec D(const char* n) { return {n, store::FieldType::kDate, 8, 0}; }
store::FieldSpec L(const char* n) { return {n, store::FieldType::kLogical, 1, 0}; }

// The fields of each Talvo table the conversion reads; `full` adds the ones
// only newer versions have.
store::Layout TlmLayout(int n, bool full) {
  store::Layout l = {C("CPF", 11)};
  auto months = [&](const std::string& prefix) {
    for (int mm = 1; mm <= 12; ++mm) {
      char f[12];
      std::snprintf(f, sizeof f, "%s%02d", prefix.c_str(), mm);
      l.push_back(N(f, 14, 2));
    }
  };
  switch (n) {
    case 1:
      l.push_back(L("CAL_AUTO"));
      if (full) l.insert(l.end(), {N("TIPO_LANCA", 1), C("NOME_CONT", 50)});
      break;
    case 2:
      l.insert(l.end(), {C("I1_1", 1), C("I1_2", 60), C("I1_3", 18), C("I1_8", 11),
                         N("I1_413", 14, 2), N("I1_513", 14, 2), N("I1_613", 14, 2),
                         N("I1_713", 14, 2), C("CPFBENF", 11), C("TIPOCR", 1), D("DT_LC"),
                         C("I1_41", 1), C("CDCONTA", 4), N("TIPODOC", 1), N("COD_CONTA", 3),
                         C("NUM_DOC", 20), N("NROIMO", 2)});
      months("I1_4");
      months("I1_5");
      break;
    case 6:
      l.insert(l.end(), {C("I6_1", 50), C("I6_2", 18), N("I6_3", 2), N("I6_6", 2)});
      months("I6_4");
      break;
    case 9:
      l.insert(l.end(), {C("NOMECONTR", 60), C("UF", 2), C("ENDERECO", 40)});
      break;
    case 10:
      l.insert(l.end(), {N("I4_04", 14, 2), N("I4_07", 14, 2), N("I5_09", 14, 2),
                         N("I5_10", 14, 2), N("I3_01OR", 14, 2), N("I3_01OD", 14, 2)});
      if (full) l.insert(l.end(), {C("OPTA", 1), N("I4_01", 14, 2)});
      break;
    case 15:
      l.insert(l.end(), {C("I2_01", 60), N("I2_02", 9, 2), N("I2_07", 2)});
      if (full) l.push_back(C("CAEPF", 14));
      break;
    case 16:
      l.push_back(N("MES", 2));
      for (const char* f : {"I2_1", "I2_2", "I2_3", "I2_4", "I2_5", "I2_6"}) l.push_back(N(f, 14, 2));
      break;
    case 17:
      l.insert(l.end(), {N("COD_CONTA", 3), C("NRO_BANCO", 3), C("NOM_BANCO", 30),
                         N("NRO_AGENC", 4), N("NRO_CONTA", 16), C("PAIS_CTA", 3)});
      break;
  }
  return l;
}

class TalvoTest : public testing::StoreFixture {
 protected:
  TalvoTest() { EXPECT_TRUE(env.CreateDir("/tlv").ok()); }

  void Add(int n, const std::string& cpf, const Fields& fields, bool full = true) {
    testing::AppendRecord(env, "/tlv/TLM" + std::to_string(n) + ".DBF", TlmLayout(n, full), cpf,
                          fields);
  }

  // Ana and Bia in Talvo: income of every rule, payments with code 69, the
  // monthly values, and Ana's rural activity with its cash book and account.
  void WriteTalvo(bool full = true) {
    Add(9, kAna, {{"NOMECONTR", "ANA"}, {"UF", "EX"}}, full);
    Add(9, kBia, {{"NOMECONTR", "BIA"}, {"UF", "SP"}}, full);
    Add(1, kAna, {{"CAL_AUTO", "T"}}, full);
    Add(1, kBia, {}, full);
    Add(2, kAna, {{"I1_1", "J"}, {"I1_2", "EMPRESA"}, {"I1_413", "12000"}, {"I1_513", "900"}}, full);
    Add(2, kAna, {{"I1_1", "L"}, {"I1_2", "CONSULTAS"}, {"I1_413", "3000"}, {"CDCONTA", "1002"},
                  {"DT_LC", "20190110"}, {"TIPOCR", "C"}}, full);
    Add(2, kAna, {{"I1_1", "E"}, {"I1_2", "ALUGUEL"}, {"I1_401", "100"}, {"I1_402", "150"},
                  {"I1_502", "7"}}, full);
    Add(2, kAna, {{"I1_1", "R"}, {"I1_2", "VENDA DE SOJA"}, {"I1_413", "5000"},
                  {"DT_LC", "20190305"}, {"TIPOCR", "C"}, {"TIPODOC", "1"}}, full);
    Add(2, kAna, {{"I1_1", "R"}, {"I1_2", "SEM VALOR"}}, full);
    Add(6, kAna, {{"I6_1", "ESCOLA"}, {"I6_3", "1"}, {"I6_401", "100"}, {"I6_402", "200"}}, full);
    Add(6, kAna, {{"I6_1", "COMPLEMENTAR"}, {"I6_3", "69"}, {"I6_403", "40"}, {"I6_404", "2"}},
        full);
    Add(6, kAna, {{"I6_1", "INSS"}, {"I6_3", "50"}, {"I6_401", "5"}}, full);
    Add(16, kAna, {{"MES", "3"}, {"I2_1", "1500"}, {"I2_5", "22.50"}}, full);
    Add(16, kAna, {{"MES", "1"}, {"I2_1", "1000"}}, full);
    Fields property = {{"I2_01", "SITIO BOA VISTA"}, {"I2_02", "12.5"}, {"I2_07", "1"}};
    Fields results = {{"I4_04", "800"}, {"I5_09", "300"}, {"I3_01OR", "5000"}};
    if (full) {
      property.push_back({"CAEPF", "12345678901234"});
      results.insert(results.end(), {{"OPTA", "S"}, {"I4_01", "77"}});
    }
    Add(15, kAna, property, full);
    Add(10, kAna, results, full);
    Add(17, kAna, {{"COD_CONTA", "1"}, {"NRO_BANCO", "001"}, {"NOM_BANCO", "BANCO UM"}}, full);
    Add(2, kBia, {{"I1_1", "J"}, {"I1_2", "FIRMA DA BIA"}, {"I1_413", "5000"}}, full);
    Add(6, kBia, {{"I6_1", "MEDICO"}, {"I6_3", "10"}, {"I6_401", "80"}}, full);
  }

  // Bia as this year's tables hold her before the run: a status, a model,
  // working time and data size, a line and a payment of kinds Talvo also
  // writes and one of each it does not.
  void RegisterBia() {
    TaxpayerPlan p;
    p.cpf = kBia;
    p.name = "BIA";
    p.register_fields.Set("NOMECONTR", std::string("BIA"))
        .Set("ESTATUS", core::Decimal::FromInt(2))
        .Set("USAPADRAO", std::string("S"))
        .Set("TEM_USO", core::Decimal::FromInt(90))
        .Set("TAM_USO", core::Decimal::FromInt(12));
    auto line = [](const char* kind, const char* text) {
      Row r;
      r.Set("CPF", std::string(kBia)).Set("I1_1", std::string(kind)).Set("I1_2", std::string(text));
      return r;
    };
    p.replace[kIncomeTable] = {line("J", "FIRMA ANTIGA"), line("P", "PREVIDENCIA")};
    auto payment = [](int code, const char* text) {
      Row r;
      r.Set("CPF", std::string(kBia)).Set("I6_3", core::Decimal::FromInt(code));
      r.Set("I6_1", std::string(text));
      return r;
    };
    p.replace[kPaymentTable] = {payment(10, "MEDICO ANTIGO"), payment(11, "HOSPITAL")};
    ASSERT_TRUE(ApplyPlan(ctx, areas, p).ok());
  }

  Counters Run(const std::vector<std::string>& cpfs, TalvoAnswers answers) {
    Result<TalvoOrigin> origin = ReadTalvo(env, "/tlv");
    EXPECT_TRUE(origin.ok()) << origin.status().ToString();
    std::vector<ListingEntry> entries = ListPreviousYear(origin->tables, "TLV2");
    for (ListingEntry& e : entries) {
      e.marked = std::find(cpfs.begin(), cpfs.end(), e.cpf) != cpfs.end();
    }
    testing::ScriptedRunObserver o;
    return TalvoMarked(ctx, areas, *origin, entries, answers, {}, o);
  }

  std::vector<std::string> Texts(int n, const std::string& cpf, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(n, cpf)) out.push_back(r.GetTrimmed(field).value_or("?"));
    return out;
  }
  std::vector<std::string> Numbers(int n, const std::string& cpf, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(n, cpf)) {
      auto v = r.GetNumber(field);
      out.push_back(v.ok() ? v->ToString() : "?");
    }
    return out;
  }
  // Ana converted whole: every step of the conversion.
  void ExpectAnaWhole() {
    // Register: abroad from UF "EX"; the status of a new taxpayer.
    EXPECT_EQ(Texts(9, kAna, "EXTERIOR"), std::vector<std::string>{"S"});
    EXPECT_EQ(Texts(9, kAna, "UF"), std::vector<std::string>{""});
    EXPECT_EQ(Numbers(9, kAna, "ESTATUS"), std::vector<std::string>{"4"});
    EXPECT_EQ(Texts(9, kAna, "TEMRURAL"), std::vector<std::string>{"S"});
    // Income: the year's totals from the thirteenth-month fields; the account
    // 1002 gives "A"; another kind sums its months; the "R" lines stay out.
    EXPECT_EQ(Texts(2, kAna, "I1_2"),
              (std::vector<std::string>{"EMPRESA", "CONSULTAS", "ALUGUEL"}));
    EXPECT_EQ(Numbers(2, kAna, "I1_4"), (std::vector<std::string>{"12000", "3000", "250"}));
    EXPECT_EQ(Numbers(2, kAna, "I1_5"), (std::vector<std::string>{"900", "0", "7"}));
    EXPECT_EQ(Texts(2, kAna, "I1_41"), (std::vector<std::string>{"", "A", ""}));
    EXPECT_EQ(Numbers(2, kAna, "I1_402"), (std::vector<std::string>{"0", "0", "150"}));
    // Payments with their months; code 69 is the complementary tax; code 50
    // is not carried.
    EXPECT_EQ(Texts(6, kAna, "I6_1"), std::vector<std::string>{"ESCOLA"});
    EXPECT_EQ(Numbers(6, kAna, "I6_4"), std::vector<std::string>{"300"});
    EXPECT_EQ(Numbers(1, kAna, "I13_31"), std::vector<std::string>{"42"});
    EXPECT_EQ(Numbers(1, kAna, "CAL_AUTO"), std::vector<std::string>{"2"});
    // The monthly values into one holder record, January and March.
    EXPECT_EQ(Numbers(12, kAna, "I2_101"), std::vector<std::string>{"1000"});
    EXPECT_EQ(Numbers(12, kAna, "I2_103"), std::vector<std::string>{"1500"});
    EXPECT_EQ(Numbers(12, kAna, "I2_503"), std::vector<std::string>{"22.5"});
    // The rural activity: property, results, account, cash book.
    EXPECT_EQ(Texts(16, kAna, "I2R_01"), std::vector<std::string>{"SITIO BOA VISTA"});
    EXPECT_EQ(Texts(16, kAna, "CAEPF"), std::vector<std::string>{"12345678901234"});
    EXPECT_EQ(Numbers(15, kAna, "I4R_04"), std::vector<std::string>{"800"});
    EXPECT_EQ(Numbers(15, kAna, "I4R_01"), std::vector<std::string>{"77"});
    EXPECT_EQ(Numbers(15, kAna, "I3_01OR"), std::vector<std::string>{"5000"});
    EXPECT_EQ(Texts(21, kAna, "NOM_BANCO"), std::vector<std::string>{"BANCO UM"});
    EXPECT_EQ(Texts(19, kAna, "DESCR"), std::vector<std::string>{"VENDA DE SOJA"});
    EXPECT_EQ(Numbers(19, kAna, "VALOR"), std::vector<std::string>{"5000"});
    EXPECT_EQ(Numbers(19, kAna, "TIPODOC"), std::vector<std::string>{"1"});
  }
};

// A new taxpayer gets every step whatever the answer to the question on
// converted cash books. With "S" the run used to end after the rural
// conversion (no monthly values, no payments), with "N" after the payments
// (no rural activity).
TEST_F(TalvoTest, NewTaxpayerGetsEveryStepWithAnswerS) {
  WriteTalvo();
  EXPECT_EQ(Run({kAna}, {.replace_books = true, .replace_properties = false}).converted, 1);
  ExpectAnaWhole();
}

TEST_F(TalvoTest, NewTaxpayerGetsEveryStepWithAnswerN) {
  WriteTalvo();
  EXPECT_EQ(Run({kAna}, {.replace_books = false, .replace_properties = false}).converted, 1);
  ExpectAnaWhole();
}

// With "S" a registered taxpayer was set back to status 4 and model "N", his
// working time and data size cleared, and the lines of kinds other than "L"
// and "F" added once more at every run. Status, model, time and size stay; the
// kinds Talvo writes replace his, the others stay; a second run doubles
// nothing. With "N" he is passed over untouched.
TEST_F(TalvoTest, RegisteredTaxpayerKeepsHisStatusAndNothingIsDoubled) {
  WriteTalvo();
  RegisterBia();
  const auto before = Snapshot();
  const Counters skipped = Run({kBia}, {.replace_books = false, .replace_properties = false});
  EXPECT_EQ(skipped.existing, 1);
  EXPECT_EQ(Snapshot(), before);

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Run({kBia}, {.replace_books = true, .replace_properties = true}).converted, 1);
    EXPECT_EQ(Numbers(9, kBia, "ESTATUS"), std::vector<std::string>{"2"});
    EXPECT_EQ(Texts(9, kBia, "USAPADRAO"), std::vector<std::string>{"S"});
    EXPECT_EQ(Numbers(9, kBia, "TEM_USO"), std::vector<std::string>{"90"});
    EXPECT_EQ(Numbers(9, kBia, "TAM_USO"), std::vector<std::string>{"12"});
    EXPECT_EQ(Texts(2, kBia, "I1_2"),
              (std::vector<std::string>{"PREVIDENCIA", "FIRMA DA BIA"}));
    EXPECT_EQ(Texts(6, kBia, "I6_1"), (std::vector<std::string>{"HOSPITAL", "MEDICO"}));
  }
}

// Every table a run writes gives way to the next run's rows: a second run
// over a taxpayer, with either answer on the properties, doubles nothing.
TEST_F(TalvoTest, SecondRunDoublesNothing) {
  WriteTalvo();
  const std::vector<int> tables = {2, 6, 12, 15, 16, 19, 21};
  auto sizes = [&] {
    std::vector<size_t> out;
    for (int n : tables) out.push_back(RecordsOf(n, kAna).size());
    return out;
  };
  ASSERT_EQ(Run({kAna}, {.replace_books = true, .replace_properties = true}).converted, 1);
  const std::vector<size_t> first = sizes();
  EXPECT_EQ(first, (std::vector<size_t>{3, 1, 1, 1, 1, 1, 1}));
  for (const bool properties : {false, true}) {
    SCOPED_TRACE(properties);
    ASSERT_EQ(Run({kAna}, {.replace_books = true, .replace_properties = properties}).converted, 1);
    EXPECT_EQ(sizes(), first);
  }
}

// The origin check asked for TLM1 to TLM6 while the run reads TLM9, TLM10 and
// TLM15 to TLM17: a folder without the register started a run that failed on
// it. The four tables the run needs are required; the others may be missing,
// each named, and the rest is imported.
TEST_F(TalvoTest, NeededTablesAreRequiredAndMissingOptionalOnesNamed) {
  struct Case {
    std::vector<int> present;
    std::string error;                 // empty: read
    std::vector<std::string> missing;  // the lines naming optional tables
  };
  const Case cases[] = {
      {{1, 2, 6, 9, 10, 15, 16, 17}, "", {}},
      {{1, 2, 6, 9},
       "",
       {"Tabela TLM10 do Talvo não encontrada: resultados da atividade rural não importados",
        "Tabela TLM15 do Talvo não encontrada: dados da atividade rural não importados",
        "Tabela TLM16 do Talvo não encontrada: valores mensais do carnê-leão não importados",
        "Tabela TLM17 do Talvo não encontrada: dados das contas bancárias rurais não importados"}},
      {{1, 2, 6, 10, 15, 16, 17}, "A pasta /tlv não contém a tabela TLM9 do Talvo.", {}},
      {{2, 6, 9}, "A pasta /tlv não contém a tabela TLM1 do Talvo.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    for (int n : {1, 2, 6, 9, 10, 15, 16, 17}) (void)env.Remove("/tlv/TLM" + std::to_string(n) + ".DBF");
    for (int n : c.present) Add(n, kAna, {});
    Result<TalvoOrigin> origin = ReadTalvo(env, "/tlv");
    if (!c.error.empty()) {
      ASSERT_FALSE(origin.ok());
      EXPECT_TRUE(origin.status().IsNotFound());
      EXPECT_EQ(origin.status().message(), core::Cp850(c.error));
      continue;
    }
    ASSERT_TRUE(origin.ok()) << origin.status().ToString();
    std::vector<std::string> want;
    for (const std::string& m : c.missing) want.push_back(core::Cp850(m));
    EXPECT_EQ(origin->missing, want);
  }
}

// An older version without OPTA, CAEPF and TIPO_LANCA converts; what those
// fields carry stays empty.
TEST_F(TalvoTest, VersionWithoutTheNewerFieldsConverts) {
  WriteTalvo(false);
  EXPECT_EQ(Run({kAna}, {.replace_books = true, .replace_properties = true}).converted, 1);
  EXPECT_EQ(Numbers(15, kAna, "I4R_04"), std::vector<std::string>{"800"});
  EXPECT_EQ(Numbers(15, kAna, "I4R_01"), std::vector<std::string>{"0"});
  EXPECT_EQ(Texts(16, kAna, "CAEPF"), std::vector<std::string>{""});
  EXPECT_EQ(Texts(16, kAna, "I2R_01"), std::vector<std::string>{"SITIO BOA VISTA"});
}

}  // namespace
}  // namespace dodu::import
