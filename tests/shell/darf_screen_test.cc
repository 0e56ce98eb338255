// The DARF menu and screen on the virtual terminal: a scripted quota DARF for
// one taxpayer and the print work file it leaves, the payment-date checks,
// the refused donation, the dates window and a run over two taxpayers that
// reuses the first one's choices.
#include "shell/internal/darf_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/codepage.h"
#include "golden_bytes.h"
#include "platform/env.h"
#include "platform/memory_env.h"
#include "platform/paths.h"
#include "screen/virtual_terminal.h"
#include "tax/carne.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Date;
using namespace core::literals;

Date D(int y, int m, int d) { return *Date::FromYmd(y, m, d); }

class RecordingPrinters final : public print::PrinterSystem {
 public:
  Result<print::PrinterList> List() override { return print::PrinterList{{"Laser"}, "Laser"}; }
  Status Submit(const std::string& queue, const std::string&, bool, const std::string& job,
                int) override {
    jobs.push_back(queue + ": " + job);
    return Status::Ok();
  }
  std::vector<std::string> jobs;
};

// "Show before printing" is on: the work file of each job as it went out.
class ViewingPorts final : public print::DispatchPorts {
 public:
  explicit ViewingPorts(platform::Env& env) : env_(env) {}
  std::optional<std::string> Choose(const std::vector<std::string>&, const std::string&) override {
    return std::nullopt;
  }
  void View(const std::string& path) override {
    Result<std::string> bytes = platform::ReadWholeFile(env_, path);
    files.push_back(bytes.ok() ? *bytes : std::string());
  }
  void Tell(const std::vector<std::string>&) override {}
  std::vector<std::string> files;

 private:
  platform::Env& env_;
};

print::DeclarationData Taxpayer(const std::string& cpf, const std::string& name) {
  print::DeclarationData d;
  d.vars.Declare("CPF", cpf);
  d.vars.Declare("NOMECONTR", name);
  d.vars.Declare("TELEFO", std::string("987654321"));
  d.vars.Declare("I13_37", "1000.00"_dec);
  d.vars.Declare("QTD_QUOTA", core::Decimal::FromInt(3));
  d.vars.Declare("I13_23", "10000.00"_dec);
  d.vars.Declare("DECFINAL", std::string("N"));
  d.vars.Declare("DEBITAUT", std::string("N"));
  return d;
}

// A payment of table 06: a donation when `code` is 39 (children) or 49 (elderly).
void AddPayment(print::DeclarationData& d, int code, const std::string& fund,
                const core::Decimal& amount) {
  core::VariableMap row;
  row.Declare("I6_1", fund);
  row.Declare("I6_2", std::string("00394460005887"));
  row.Declare("I6_3", core::Decimal::FromInt(code));
  row.Declare("I6_4", amount);
  row.Declare("I6_5", core::Decimal());
  d.tables[6].push_back(std::move(row));
}

// The holder's carnê-leão row of table 12 with the tax due of `months`.
void AddCarne(print::DeclarationData& d, const std::vector<int>& months) {
  core::VariableMap row;
  row.Declare("CPFDEPEN", std::string(11, ' '));
  for (int m : months) row.Declare(tax::CarneFieldName(tax::kDue, m), "150.00"_dec);
  d.tables[12].push_back(std::move(row));
}

// A dependant of table 03 with its own carnê-leão row of table 12.
void AddDependant(print::DeclarationData& d, const std::string& cpf, const std::string& name,
                  const std::vector<int>& months) {
  core::VariableMap dep;
  dep.Declare("CPFDEPEN", cpf);
  dep.Declare("NOMEDEPEN", name);
  dep.Declare("CODIDEPEN", core::Decimal::FromInt(21));
  d.tables[3].push_back(std::move(dep));
  core::VariableMap row;
  row.Declare("CPFDEPEN", cpf);
  for (int m : months) row.Declare(tax::CarneFieldName(tax::kDue, m), "80.00"_dec);
  d.tables[12].push_back(std::move(row));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DarfScreenTest : public ::testing::Test {
 protected:
  DarfScreenTest() {
    tk.Start("DODU2020");
    (void)mem.CreateDir("/work");
    ctx.today = D(2020, 6, 30);
    ctx.deadline = D(2020, 6, 30);
    ctx.dates.due = {D(2020, 6, 30),  D(2020, 7, 31),  D(2020, 8, 31),  D(2020, 9, 30),
                     D(2020, 10, 30), D(2020, 11, 30), D(2020, 12, 30), D(2021, 1, 29)};
    ctx.dates.dollar = "4.0301"_dec;
    ctx.printer = "Laser";
    for (int y = 2019; y <= 2020; ++y) {
      for (int m = 1; m <= 12; ++m) ctx.selic.push_back({*core::YearMonth::Of(y, m), "0.50"_dec});
    }
    ctx.save_dates = [this](const DarfDates& d) {
      saved.push_back(d);
      return Status::Ok();
    };
  }

  // Runs the DARFs of `people` (the first one through the menu) with `keys`.
  void Run(const std::string& keys, const std::vector<print::DeclarationData>& people) {
    term.Feed(keys);
    ctx.taxpayers = static_cast<int>(people.size());
    print::DarfRunSettings settings;
    settings.options.destination = "Laser";
    settings.options.show_first = true;
    settings.folders = {"/work", "/work"};
    auto run = print::DarfPrintRun::Start(mem, printers, ports, settings, ctx.taxpayers);
    DarfScreenRun screens(tk, ctx);
    for (const print::DeclarationData& p : people) {
      Status s = screens.Taxpayer(*run, p);
      ASSERT_TRUE(s.ok()) << s.ToString();
    }
    ASSERT_TRUE(run->Finish("Darfes").ok());
    EXPECT_TRUE(screens.ended());
    dates_after = screens.dates();
  }
  std::vector<std::string> BoxFirstLines() const {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }

  platform::MemoryEnv mem;
  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  RecordingPrinters printers;
  ViewingPorts ports{mem};
  DarfScreenContext ctx;
  std::vector<DarfDates> saved;
  DarfDates dates_after;
  print::DeclarationData maria = Taxpayer("12345678909", "MARIA DA SILVA SOUZA");
  print::DeclarationData joao = Taxpayer("11144477735", "JOAO PEREIRA");
};

TEST_F(DarfScreenTest, OneQuotaForOneTaxpayerIsPrintedAndDispatched) {
  // The first item, quota 1, the slip as it stands, confirmed, no other DARF.
  Run("{Enter}1{PgDn}SN", {maria});
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0], "Laser: Darf Quota 1 - do IRPF2020 - MARIA SOUZA");
  dodu::testing::ExpectGoldenBytes("shell/darf_screen", "quota_one_taxpayer.txt", ports.files[0]);
  const std::vector<std::string> boxes = BoxFirstLines();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], Cp850("Confirma a alteração ?"));
  EXPECT_EQ(boxes[1], "Outro tipo de DARF? ");
}

TEST_F(DarfScreenTest, SaturdayPaymentMovesToMondayAndEscGivesTheDarfUp) {
  // Quota 1, payment typed as Saturday 04/07/2020: moved to 06/07/2020 and
  // the cursor stays; then Esc: nothing printed, the menu again, Esc leaves.
  Run("{Enter}104072020{Enter}{Esc}{Esc}", {maria});
  EXPECT_TRUE(printers.jobs.empty());
  const std::vector<std::string> boxes = BoxFirstLines();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], Cp850("O dia lançado para pagamento é um Sabado"));
}

TEST_F(DarfScreenTest, DonationWithoutOneOfItsCodeIsRefused) {
  // "3351 - Doação ao ECA" is the twelfth item.
  Run("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}{Esc}",
      {maria});
  EXPECT_TRUE(printers.jobs.empty());
  EXPECT_EQ(BoxFirstLines(),
            std::vector<std::string>{Cp850("Não existe doação para o ECA nesse CPF!")});
}

TEST_F(DarfScreenTest, DatesWindowWritesTheNewDatesAndHoldsThemForTheRun) {
  // "Altera data Darf" is the last item before "Sair"; quota 1 moved to
  // 29/06/2020, the rest as it is.
  Run("{End}{Up}{Enter}29062020{PgDn}{Esc}", {maria});
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].due[0], D(2020, 6, 29));
  EXPECT_EQ(saved[0].due[1], D(2020, 7, 31));
  EXPECT_EQ(saved[0].dollar, "4.0301"_dec);
  EXPECT_EQ(dates_after, saved[0]);
}

TEST_F(DarfScreenTest, LaterTaxpayersFollowTheFirstOnesChoices) {
  // Two taxpayers on a printer: quota 1 confirmed once; both slips land in
  // the one job of the run's end.
  Run("{Enter}1{PgDn}S", {maria, joao});
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0], "Laser: Darfes");
  EXPECT_NE(ports.files[0].find("MARIA DA SILVA SOUZA"), std::string::npos);
  EXPECT_NE(ports.files[0].find("JOAO PEREIRA"), std::string::npos);
}

TEST_F(DarfScreenTest, LaterTaxpayersGetASlipForEachOfTheirOwnDonations) {
  // The count of slips was the first taxpayer's: Joao's second donation to
  // the children's fund was never printed.
  AddPayment(maria, 39, "FUNDO MUNICIPAL - CURITIBA", "100.00"_dec);
  AddPayment(joao, 39, "FUNDO NACIONAL DA CRIANCA", "200.00"_dec);
  AddPayment(joao, 39, "FUNDO ESTADUAL PR - CRIANCA", "300.00"_dec);
  AddPayment(joao, 49, "FUNDO NACIONAL DO IDOSO", "400.00"_dec);
  Run("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{PgDn}S",
      {maria, joao});
  ASSERT_EQ(ports.files.size(), 1u);
  const std::string& file = ports.files[0];
  EXPECT_EQ(Count(file, "MARIA DA SILVA SOUZA"), 2u);  // one slip, two copies
  EXPECT_EQ(Count(file, "JOAO PEREIRA"), 4u);          // two slips
  EXPECT_NE(file.find("300,00"), std::string::npos);
  EXPECT_EQ(file.find("400,00"), std::string::npos);  // the elderly fund is another kind
}

TEST_F(DarfScreenTest, LaterTaxpayersRunOverTheMonthsAsTyped) {
  // Maria's first month with carnê-leão is March, which the screen makes the
  // first month of her set; Joao's January must still be printed.
  AddCarne(maria, {3});
  AddCarne(joao, {1, 3});
  // "Vários Meses" of the carnê-leão, months 01 to 03.
  Run("{Down}{Down}{Down}{Enter}0103{PgDn}S", {maria, joao});
  ASSERT_EQ(ports.files.size(), 1u);
  const std::string& file = ports.files[0];
  EXPECT_EQ(Count(file, "Carne Leao do mes de Marco"), 4u);    // both, two copies each
  EXPECT_EQ(Count(file, "Carne Leao do mes de Janeiro"), 2u);  // Joao's
  EXPECT_EQ(Count(file, "Carne Leao do mes de Fevereiro"), 0u);
}

TEST_F(DarfScreenTest, DependantsCarneLeaoTakesItsCpfAndName) {
  // With rows of the holder and of a dependant the screen asks whose DARF it
  // is; No asks the dependant's CPF. A CPF without a carnê-leão row of its own
  // used to be accepted for the variable-income kinds and printed the holder's
  // figures under it; now every kind refuses it.
  struct Case {
    const char* keys;
    bool printed;
  } cases[] = {
      // "0190 - Carnê Leão: Só um Mês", No, the dependant, March, confirmed.
      {"{Down}{Down}{Enter}N98765432100"
       "03{PgDn}SN",
       true},
      // "6015 - Renda Variável: Só um Mês", No, a CPF that is no dependant's.
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Enter}N52998224725{Enter}{Esc}", false},
  };
  AddCarne(maria, {3});
  AddDependant(maria, "98765432100", "PEDRO DA SILVA SOUZA", {3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    printers.jobs.clear();
    ports.files.clear();
    Run(c.keys, {maria});
    if (!c.printed) {
      EXPECT_TRUE(printers.jobs.empty());
      const std::vector<std::string> boxes = BoxFirstLines();
      EXPECT_NE(
          std::find(boxes.begin(), boxes.end(), Cp850("Esse dependente não tem rendimentos!")),
          boxes.end());
      continue;
    }
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0], "Laser: Darf CLeao - 03-2019 - PEDRO SOUZA");
    EXPECT_NE(ports.files[0].find("987.654.321-00"), std::string::npos);
    EXPECT_NE(ports.files[0].find("PEDRO DA SILVA SOUZA"), std::string::npos);
    EXPECT_EQ(ports.files[0].find("MARIA"), std::string::npos);
    EXPECT_NE(ports.files[0].find("80,00"), std::string::npos);
  }
}

TEST_F(DarfScreenTest, FreeDarfPrintsWhatWasTyped) {
  // "Darf Qualquer": a wrong CPF keeps the cursor in its field; then the code,
  // the due date, the principal and a text line are typed.
  Run("{End}{Up}{Up}{Enter}"
      "{Enter}11111111112{Enter}{Enter}{Home}12345678909{Ctrl Y}{Enter}"
      "1234{Enter}15062020150{Enter}{Enter}{Enter}{Enter}{Enter}"
      "SERVICOS PRESTADOS{PgDn}SN",
      {maria});
  const std::vector<std::string> boxes = BoxFirstLines();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("CPF"), std::string::npos) << boxes[0];
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0], "Laser: Darf 1234 - 12-2019 - MARIA SOUZA");
  const std::string& file = ports.files[0];
  EXPECT_NE(file.find("|04-Codigo da receita  |     1234"), std::string::npos);
  EXPECT_NE(file.find("|SERVICOS PRESTADOS"), std::string::npos);
  EXPECT_NE(file.find("15/06/2020"), std::string::npos);
  EXPECT_NE(file.find("150,00"), std::string::npos);
  dodu::testing::ExpectGoldenBytes("shell/darf_screen", "free_darf.txt", file);
}

TEST_F(DarfScreenTest, StaleSelicRegisterIsToldAndTheDarfStillPrints) {
  // The register ends in April 2020 and today is 30/06/2020: paying on the
  // default date lacks May's rate; paid on 29/05/2020 the interest is there
  // but the register is stale, which was never told.
  ctx.selic.clear();
  for (int m = 1; m <= 16; ++m) {
    ctx.selic.push_back({*core::YearMonth::Of(2019 + (m - 1) / 12, (m - 1) % 12 + 1), "0.50"_dec});
  }
  AddCarne(maria, {3});
  Run("{Down}{Down}{Enter}03{Enter}29052020{Enter}{Enter}SN", {maria});
  const std::vector<std::string> boxes = BoxFirstLines();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Maio/2020"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], Cp850("Atenção! O cadastro da Selic está desatualizado."));
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_NE(ports.files[0].find("29/05/2020"), std::string::npos);
}

TEST_F(DarfScreenTest, TheDueDateTypedIsTheOnePrinted) {
  // The printing looked the DARF up again: a quota's typed date was read
  // from the dates the run held before the screen, and another kind's from
  // its month, so the slip carried a due date other than the one confirmed.
  struct Case {
    const char* keys;
    const char* due;
  } cases[] = {
      {"{Enter}1{Up}29062020{Enter}{Enter}SN", "|06-Data de Vencimento |     29/06/2020"},
      {"{Down}{Down}{Enter}03{Up}15052019{Enter}{Enter}SN",
       "|06-Data de Vencimento |     15/05/2019"},
  };
  AddCarne(maria, {3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ports.files.clear();
    Run(c.keys, {maria});
    ASSERT_EQ(ports.files.size(), 1u);
    EXPECT_NE(ports.files[0].find(c.due), std::string::npos);
  }
}

// The screen wrote the 35-column texts on the left against the labels on the
// right ("442,7504-Codigo da receita", "01/07/202009-Valor dos juros"), and the
// cursor started on the due date, so the date an operator typed replaced it.
TEST_F(DarfScreenTest, SlipScreenKeepsTextsApartAndTheCursorOnThePaymentDate) {
  std::string shown;
  (void)tk.BindKey(screen::Key::Alt('Q'), [&] { shown = term.DumpUtf8(); });
  // Quota 1 paid late on 15/07/2020: the first business day after the due
  // date is shown beside "09-Valor dos juros".
  Run("{Enter}115072020{Alt Q}{PgDn}SN", {maria});
  ASSERT_EQ(ports.files.size(), 1u);
  const std::string& file = ports.files[0];
  EXPECT_NE(file.find("|06-Data de Vencimento |     30/06/2020"), std::string::npos) << file;
  EXPECT_NE(file.find("Valido p/ pagamento dia 15/07/2020"), std::string::npos) << file;
  ASSERT_FALSE(shown.empty());
  for (const char* label : {"02-Periodo de apuracao", "04-Codigo da receita", "06-Data de Vencimento",
                            "09-Valor dos juros", "10-Valor Total"}) {
    EXPECT_NE(shown.find(std::string("|") + label), std::string::npos) << label << "\n" << shown;
  }
  EXPECT_NE(shown.find("01/07/2020|09-Valor dos juros"), std::string::npos) << shown;
}

// The slip screen filled its texts before the charges were computed, so the
// first drawing judged a total of 0.00: a quota of 1,000.00 showed "VALOR
// INFERIOR R$ 10,00 - NAO PAGAR". Only a total below 10.00 says so.
TEST_F(DarfScreenTest, SlipScreenSaysNotToPayOnlyBelowTheMinimum) {
  std::string shown;
  (void)tk.BindKey(screen::Key::Alt('Q'), [&] { shown = term.DumpUtf8(); });
  Run("{Enter}1{Alt Q}{PgDn}SN", {maria});
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.find("1.000,00"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("VALOR INFERIOR"), std::string::npos) << shown;
  ASSERT_EQ(ports.files.size(), 1u);
  EXPECT_EQ(ports.files[0].find("VALOR INFERIOR"), std::string::npos) << ports.files[0];
}

}  // namespace
}  // namespace dodu::shell
