#include "print/darf_print_run.h"

#include <gtest/gtest.h>

#include <span>

#include "platform/paths.h"
#include "print/darf_testutil.h"
#include "print/dispatch_testutil.h"

namespace dodu::print::darf_test {
namespace {

class DarfRunPrinters final : public PrinterSystem {
 public:
  Result<PrinterList> List() override { return PrinterList{{"Laser", "PDF_Laser"}, "Laser"}; }
  Status Submit(const std::string& queue, const std::string&, bool, const std::string& job,
                int) override {
    jobs.push_back(queue + ": " + job);
    return Status::Ok();
  }
  std::vector<std::string> jobs;
};

// Two marked taxpayers: the second pays its quotas by automatic debit, its
// declaration delivered in time for the first quota to be debited too.
class DarfPrintRunTest : public ::testing::Test {
 protected:
  DarfPrintRunTest()
      : env_(platform::NewPosixEnv()), first_(DeclarationVars()), second_(DeclarationVars()) {
    second_.SetText("DEBITAUT", "S");
    second_.Declare("DENTREGA", D(2020, 6, 5));
    second_.SetNumber("I13_37", Dec("250.00"));
  }

  // Runs `kind` over both taxpayers to `destination`; the work file as it stood
  // before the end of the run goes to `file`.
  void Run(Kind kind, const std::string& destination, int taxpayers, std::string* file = nullptr,
           Date payment = D(2020, 6, 30)) {
    DarfRunSettings settings;
    settings.paper = DarfPaper::kBlankSheet;
    settings.options.destination = destination;
    settings.folders = {dir_.path(), dir_.path()};
    auto run = DarfPrintRun::Start(*env_, printers_, ports_, settings, taxpayers);
    Darf set = HolderDarf(kind, payment);
    for (int i = 0; i < taxpayers; ++i) {
      const core::VariableMap& vars = i == 0 ? first_ : second_;
      set.name = i == 0 ? "MARIA DA SILVA SOUZA" : "JOAO PEREIRA";
      set.cpf_cnpj = i == 0 ? "12345678909" : "11144477735";
      ASSERT_OK(run->Taxpayer(set, Sources(vars), Selic2020(), Today()));
    }
    if (file) *file = *platform::ReadWholeFile(*env_, platform::JoinPath(dir_.path(), kJobFile));
    ASSERT_OK(run->Finish("Darfes"));
  }

  ::dodu::testing::TempDir dir_;
  std::unique_ptr<platform::Env> env_;
  core::VariableMap first_, second_;
  DarfRunPrinters printers_;
  print::testing::TellingPorts ports_;
};

TEST_F(DarfPrintRunTest, OtherPrintersGetOneJobAtTheEnd) {
  std::string file;
  Run(Kind::kQuota, "Laser", 2, &file);
  EXPECT_EQ(printers_.jobs, std::vector<std::string>{"Laser: Darfes"});
  EXPECT_NE(file.find("MARIA DA SILVA SOUZA"), std::string::npos);
  EXPECT_EQ(file.find("JOAO PEREIRA"), std::string::npos);  // quotas paid by debit
  ExpectGolden("darf_run_two_taxpayers.txt", file);
}

TEST_F(DarfPrintRunTest, PdfPrintersGetOneJobPerTaxpayer) {
  Run(Kind::kLateFilingFine, "PDF_Laser", 2, nullptr, D(2020, 8, 20));
  EXPECT_EQ(printers_.jobs,
            (std::vector<std::string>{"PDF_Laser: Darf Multa - 12-2019 - MARIA SOUZA",
                                      "PDF_Laser: Darf Multa - 12-2019 - JOAO PEREIRA"}));
}

TEST_F(DarfPrintRunTest, OneTaxpayerIsDispatchedAtOnce) {
  // The end of the run used to dispatch the emptied work file again: every
  // single DARF ended with "Nada para imprimir!!", and the job was gone from
  // the work file before the operator could reprint it.
  Run(Kind::kQuota, "Laser", 1);
  EXPECT_EQ(printers_.jobs,
            std::vector<std::string>{"Laser: Darf Quota 1 - do IRPF2020 - MARIA SOUZA"});
  EXPECT_TRUE(ports_.told.empty());
  const std::string left =
      *platform::ReadWholeFile(*env_, platform::JoinPath(dir_.path(), print::kJobFile));
  EXPECT_NE(left.find("MARIA DA SILVA SOUZA"), std::string::npos);
}

TEST_F(DarfPrintRunTest, ARunThatWritesNothingKeepsTheLastJob) {
  const std::string path = platform::JoinPath(dir_.path(), print::kJobFile);
  {
    auto f = env_->Open(path, platform::OpenMode::kTruncate);
    ASSERT_OK(f);
    const std::string last = "LAST JOB";
    ASSERT_OK((*f)->WriteAt(0, std::as_bytes(std::span(last.data(), last.size()))));
  }
  // Both taxpayers pay by automatic debit: no quota slip at all.
  first_.SetText("DEBITAUT", "S");
  first_.Declare("DENTREGA", D(2020, 6, 1));
  Run(Kind::kQuota, "Laser", 2);
  EXPECT_TRUE(printers_.jobs.empty());
  EXPECT_EQ(*platform::ReadWholeFile(*env_, path), "LAST JOB");
}

TEST_F(DarfPrintRunTest, TheFirstQuotaOfALateDeliveryIsPrintedDespiteTheDebit) {
  // Delivered after 10/06/2020: the bank debits the quotas from the second on,
  // the first is paid with its slip.
  second_.SetDate("DENTREGA", D(2020, 6, 20));
  std::string file;
  Run(Kind::kQuota, "Laser", 2, &file);
  EXPECT_NE(file.find("MARIA DA SILVA SOUZA"), std::string::npos);
  EXPECT_NE(file.find("JOAO PEREIRA"), std::string::npos);
  EXPECT_NE(file.find("250,00"), std::string::npos);
}

}  // namespace
}  // namespace dodu::print::darf_test
