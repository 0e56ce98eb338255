// Option 33 through a started station's dispatcher on the virtual terminal:
// the payee's dialog and the single-slip dialog refusing bad input in the
// field, with the defaults (table 43) and the slips (table 67) unchanged.
#include "shell/internal/fee_slips_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/fee_slips.h"
#include "entry/entry_context.h"
#include "startup_testutil.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using testing::StartupFixture;

// Drives option 33 through the started station's dispatcher, with entry handling built over the
// station's toolkit, context and areas.
class FeeSlipsMenuTest : public StartupFixture {
 protected:
  // Each test starts a fresh station and registers the slip options before any test calls Run. It
  // also adds two register records: one with a fee of 0 and one with a fee of 150, which is later
  // proposed as a slip's value.
  void SetUp() override {
    ASSERT_TRUE(Start().ok());
    Station& st = station().station;
    ec = std::make_unique<entry::EntryContext>(st.tk, st.ctx, st.areas, state);
    RegisterFeeSlipOptions(st.dispatcher->registry(), st, *ec, profiles);
    AddTaxpayer("38491756264", "MARIA SEM HONORARIO", 0);
    AddTaxpayer("11144477735", "ANA", 150);
  }

  // Opens the register area, appends one record and closes the area again, so the dialog finds it
  // when it opens its own tables.
  void AddTaxpayer(const std::string& cpf, const std::string& name, int fee) {
    Station& st = station().station;
    ASSERT_TRUE(store::ABERTURA(st.ctx, st.areas, 9).ok());
    store::WorkArea* reg = st.areas.Get(store::kRegisterArea);
    store::Record r = reg->table().BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    ASSERT_TRUE(r.PutText("NOMECONTR", name).ok());
    ASSERT_TRUE(r.PutNumber("VALOREC", core::Decimal::FromInt(fee)).ok());
    ASSERT_TRUE(reg->table().Append(r).ok());
    st.areas.Close(store::kRegisterArea);
  }

  // A box shown from the `from`th on holds `text`.
  bool ShowedSince(size_t from, const std::string& text) {
    // Counting starts at `from` so boxes from earlier cases in the same test cannot satisfy a
    // later case.
    const std::vector<std::string> boxes = station().Boxes();
    for (size_t i = from; i < boxes.size(); ++i) {
      if (boxes[i].find(text) != std::string::npos) return true;
    }
    return false;
  }

  bool Run(int choice, const std::string& keys) {
    // Keys are queued before the call, so the dialog reads them as typed input while MenuSelect
    // runs.
    station().vt.Feed(keys);
    return station().station.dispatcher->MenuSelect(33, choice);
  }

  // Declared before `ec`, which is built over it, so it is constructed first and destroyed after
  // it.
  entry::EntryState state;
  std::unique_ptr<entry::EntryContext> ec;
  entry::ProfileRegistry profiles;
};

TEST_F(FeeSlipsMenuTest, PayeeWithACnpjPassesTheCpfBy) {
  // The portfolio typed after the CNPJ lands in its own field: the CPF is not
  // entered while there is a CNPJ.
  ASSERT_TRUE(Run(1, "0123456781escritorio{Enter}11222333000181109S"));
  declaration::FieldValues define = ReadRecord("DEFINE.DBF");
  EXPECT_EQ(declaration::CharOf(define, "BOL_AGENCI"), "0123");
  EXPECT_EQ(declaration::CharOf(define, "BOL_CONTA"), "456781");
  EXPECT_EQ(declaration::CharOf(define, "BOL_NOME"), "ESCRITORIO");
  EXPECT_EQ(declaration::CharOf(define, "BOL_CNPJ"), "11222333000181");
  EXPECT_EQ(declaration::CharOf(define, "BOL_CPF"), "");
  EXPECT_EQ(declaration::CharOf(define, "BOL_CARTEI"), "109");
  EXPECT_EQ(declaration::CharOf(define, "BOL_BANCO"), "341");
}

TEST_F(FeeSlipsMenuTest, PayeeWithAWrongCnpjOrCpfIsRefusedInItsField) {
  struct Case {
    const char* keys;
    const char* box;
  };
  // Each key string has a wrong check digit, then Esc; the second case skips the CNPJ with Enter
  // to reach the CPF. The agency staying blank shows that no part of the payee was stored.
  const Case cases[] = {
      {"0123456781X{Enter}11222333000182{Enter}{Esc}", "CNPJ 11.222.333/0001-82 está incorreto"},
      {"0123456781X{Enter}{Enter}52998224726{Enter}{Esc}", "CPF 529.982.247-26 está incorreto"},
  };
  for (const Case& c : cases) {
    const size_t from = station().Boxes().size();
    EXPECT_FALSE(Run(1, c.keys)) << c.keys;
    EXPECT_TRUE(ShowedSince(from, c.box)) << c.keys;
    declaration::FieldValues define = ReadRecord("DEFINE.DBF");
    EXPECT_EQ(declaration::CharOf(define, "BOL_AGENCI"), "") << c.keys;
    EXPECT_EQ(declaration::CharOf(define, "BOL_CNPJ"), "") << c.keys;
    EXPECT_EQ(declaration::CharOf(define, "BOL_CPF"), "") << c.keys;
  }
}

// Each bad value is refused where it is typed, with its message; no slip is
// made and the next nosso número stays. Today is 02/03/2020.
TEST_F(FeeSlipsMenuTest, SingleSlipRefusesBadInputInItsField) {
  Station& st = station().station;
  // This slip holds nosso número 5, which the last case types again. After the append the counter
  // reads 6 and must stay so, and the one record in BOLETO.DBF is this one.
  declaration::NewSlip taken;
  taken.document = 9;
  taken.nosso_numero = 5;
  taken.due = testing::Dmy(10, 3, 2020);
  taken.amount = core::Decimal::FromInt(10);
  taken.payer_cpf = "11144477735";
  ASSERT_TRUE(declaration::AppendSlip(st.ctx, st.areas, taken, true).ok());
  struct Case {
    const char* keys;
    const char* box;
  };
  const Case cases[] = {
      {"38491756265{Enter}{Esc}", "CPF 384.917.562-65 está incorreto"},
      {"{Enter}{Enter}{Esc}", "Preencha o CPF do Sacado"},
      {"52998224725{Enter}{Esc}", "O contribuinte não foi localizado em nenhum das pastas"},
      {"38491756264{Enter}{Enter}{Enter}{Esc}", "Preencha o Valor do boleto"},
      {"3849175626401032020{Enter}{Esc}", "Data em branco ou inválida"},
      {"11144477735{Enter}{Enter}{Enter}{Enter}{Esc}", "Preencha o nro interno do documento"},
      {"11144477735{Enter}{Enter}1{Enter}5{Enter}{Enter}{Esc}",
       "Nosso número já usado em outro boleto! / Informe outro número de referência do Banco."},
  };
  for (const Case& c : cases) {
    const size_t from = station().Boxes().size();
    EXPECT_FALSE(Run(2, c.keys)) << c.keys;
    EXPECT_TRUE(ShowedSince(from, c.box)) << c.keys;
    EXPECT_EQ(RecordCount("BOLETO.DBF"), 1u) << c.keys;
    EXPECT_EQ(declaration::IntOf(ReadRecord("DEFINE.DBF"), "BOL_NOSNRO"), 6) << c.keys;
  }
}

// 31/02 is no date: the field keeps the cursor and nothing is made.
TEST_F(FeeSlipsMenuTest, NonexistentDueDateMakesNoSlip) {
  // The CPF fills its field and the digits run on into the due date, whose day does not exist.
  EXPECT_FALSE(Run(2, "1114447773531022020{Enter}{Enter}{Enter}{Esc}"));
  EXPECT_EQ(RecordCount("BOLETO.DBF"), 0u);
}

// "Outro boleto ?" answered yes: the next slip starts with both numbers one
// up and the payer and value cleared (the fee proposed again for the CPF).
TEST_F(FeeSlipsMenuTest, SlipsOneAfterAnotherWithTheFeeProposed) {
  // The value is never typed, so the 150 fee of the chosen CPF is proposed and kept. The first "S"
  // of each pair confirms the slip, and the second letter answers "Outro boleto ?".
  ASSERT_TRUE(Run(2,
                  "11144477735{Enter}{Enter}7{Enter}{Enter}SS"
                  "11144477735{Enter}{Enter}{Enter}{Enter}SN"));
  EXPECT_EQ(RecordCount("BOLETO.DBF"), 2u);
  declaration::FieldValues second = ReadRecord("BOLETO.DBF", 2);
  EXPECT_EQ(declaration::IntOf(second, "NRODOCUM"), 8);
  EXPECT_EQ(declaration::IntOf(second, "NOSSONRO"), 2);
  EXPECT_EQ(declaration::DecimalOf(second, "VALORDOC").ToFixed(2), "150.00");
  EXPECT_EQ(declaration::IntOf(ReadRecord("DEFINE.DBF"), "BOL_NOSNRO"), 3);
  // Without an index the first slip is read, so its document 7, nosso número 1 and today's date
  // are checked here.
  declaration::FieldValues slip = ReadRecord("BOLETO.DBF");
  EXPECT_EQ(declaration::DecimalOf(slip, "VALORDOC").ToFixed(2), "150.00");
  EXPECT_EQ(declaration::IntOf(slip, "NRODOCUM"), 7);
  EXPECT_EQ(declaration::IntOf(slip, "NOSSONRO"), 1);
  EXPECT_EQ(declaration::CharOf(slip, "NOMESAC"), "ANA");
  EXPECT_EQ(declaration::DateOf(slip, "DATADOC"), testing::Dmy(2, 3, 2020));
}

TEST_F(FeeSlipsMenuTest, EditingChangesTheValueAndRefusesZero) {
  Station& st = station().station;
  declaration::NewSlip slip;
  slip.document = 1;
  slip.nosso_numero = 1;
  slip.due = testing::Dmy(10, 3, 2020);
  slip.amount = core::Decimal::FromInt(10);
  slip.payer_cpf = "11144477735";
  ASSERT_TRUE(declaration::AppendSlip(st.ctx, st.areas, slip, true).ok());
  // Zero is refused with a box and 200 is stored in the same record; no slip is added.
  EXPECT_TRUE(Run(4, "{Enter}0{Enter}{Enter}{Esc}{Enter}200{Enter}{Esc}"));
  EXPECT_TRUE(station().ShowedBox("Preencha o Valor do boleto"));
  EXPECT_EQ(declaration::DecimalOf(ReadRecord("BOLETO.DBF"), "VALORDOC").ToFixed(2), "200.00");
  EXPECT_EQ(RecordCount("BOLETO.DBF"), 1u);
}

TEST_F(FeeSlipsMenuTest, EditingOrWritingWithoutSlipsIsRefused) {
  // Sub-choices 4 and 5 refuse at once when BOLETO.DBF has no slips, each with its own box.
  EXPECT_FALSE(Run(4, "{Enter}"));
  EXPECT_TRUE(station().ShowedBox("Sem boletos para editar."));
  EXPECT_FALSE(Run(5, "{Enter}"));
  EXPECT_TRUE(station().ShowedBox("=Não existe boleto cadastrado para ser gerado o arquivo."));
}

}  // namespace
}  // namespace dodu::shell
