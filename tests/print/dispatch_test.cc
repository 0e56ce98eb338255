/*
 * Tests DispatchPrintFile, which sends a print run's work file to the destination in the options:
 * a system queue through PrinterSystem, the NAO DOS program, the screen, or a PDF file.
 * FakePrinters records each submitted job with the first five bytes of its file and can refuse
 * jobs. FakePorts records the destinations offered, the files viewed and every message box, and
 * answers Choose with a preset choice. The fixture points both print folders at one temporary
 * directory, so the job file, rendered PDFs and the nodosimp script sit together. Free tests cover
 * NaoDos arguments, safe file names, taxpayer copies and lpstat parsing.
 */
#include "print/dispatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/codepage.h"
#include "platform/testutil.h"
#include "print/print_output.h"

namespace dodu::print {
namespace {

using core::Cp850;

// One Submit call as FakePrinters saw it.
struct Submitted {
  std::string queue, file, job;
  bool raw;
  int copies;
  std::string head;  // the first bytes of the file when it was sent
};

class FakePrinters final : public PrinterSystem {
 public:
  explicit FakePrinters(platform::Env& env) : env_(env) {}
  Result<PrinterList> List() override { return list; }
  // The file is read during Submit because the dispatcher removes a temporary PDF afterwards;
  // value_or keeps a missing file from failing the fake.
  Status Submit(const std::string& queue, const std::string& file, bool raw,
                const std::string& job, int copies) override {
    std::string bytes = platform::ReadWholeFile(env_, file).value_or("");
    // The braces follow Submitted's field order (job before raw), not Submit's parameter order.
    sent.push_back({queue, file, job, raw, copies, bytes.substr(0, 5)});
    return refuse ? Status::IoError("lp failed") : Status::Ok();
  }
  // Two queues, with Laser as the system default.
  PrinterList list{{"Laser", "Matricial"}, "Laser"};
  std::vector<Submitted> sent;
  bool refuse = false;

 private:
  platform::Env& env_;
};

class FakePorts final : public DispatchPorts {
 public:
  // Records what was offered and answers with `choice`, which is nullopt unless a test sets it.
  std::optional<std::string> Choose(const std::vector<std::string>& destinations,
                                    const std::string&) override {
    offered = destinations;
    return choice;
  }
  void View(const std::string& path) override { viewed.push_back(path); }
  void Tell(const std::vector<std::string>& lines) override { told.push_back(lines); }
  std::optional<std::string> choice;
  std::vector<std::string> offered, viewed;
  std::vector<std::vector<std::string>> told;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = platform::NewPosixEnv();
    // Both folders are the temporary directory, so the job file and any PDF the dispatcher writes
    // land in the same place.
    folders_ = {dir_.path(), dir_.path()};
    printers_ = std::make_unique<FakePrinters>(*env_);
  }
  void WriteJob(const std::string& bytes) {
    ASSERT_OK(platform::WriteFileAtomic(*env_, dir_ / kJobFile, bytes));
  }
  Result<Dispatched> Dispatch(const PrintOptions& options, bool one = true) {
    // The CPF 12345678909 is both the job name given to the printer and the stem of any PDF file
    // name; one=true asks for a single taxpayer.
    return DispatchPrintFile(*env_, *printers_, ports_, options, folders_, "12345678909", one);
  }
  ::dodu::testing::TempDir dir_;
  std::unique_ptr<platform::Env> env_;
  PrintFolders folders_;
  std::unique_ptr<FakePrinters> printers_;
  FakePorts ports_;
};

TEST_F(DispatchTest, AnEmptyOrMissingJobIsNeverSent) {
  PrintOptions options;
  options.destination = "Laser";
  // Four attempts in all: for each value of `one`, first with no job file, then with an empty one.
  for (bool one : {true, false}) {
    ASSERT_OK(Dispatch(options, one));
    WriteJob("");
    ASSERT_OK(Dispatch(options, one));
    (void)env_->Remove(dir_ / kJobFile);
  }
  EXPECT_TRUE(printers_->sent.empty());
  // Said only when one taxpayer was asked for, once per attempt.
  ASSERT_EQ(ports_.told.size(), 2u);
  EXPECT_EQ(ports_.told[0], std::vector<std::string>{"Nada para imprimir!!"});
}

TEST_F(DispatchTest, ASystemPrinterGetsAPdfWithTheCopies) {
  // The job ends in CR LF, a form feed and CR; the check below expects a blank where that final
  // form feed stood.
  WriteJob("linha\r\n\x0C\r");
  PrintOptions options;
  options.destination = "Laser";
  options.copies = 0;  // counts as one
  ASSERT_OK(Dispatch(options));
  ASSERT_EQ(printers_->sent.size(), 1u);
  EXPECT_EQ(printers_->sent[0].queue, "Laser");
  // head holds the file's first five bytes at submit time, so "%PDF-" shows the queue got a
  // rendered PDF, not the raw text.
  EXPECT_EQ(printers_->sent[0].head, "%PDF-");
  EXPECT_FALSE(printers_->sent[0].raw);
  EXPECT_EQ(printers_->sent[0].job, "12345678909");
  EXPECT_FALSE(env_->Exists(printers_->sent[0].file));  // the temporary PDF is gone
  // The final page break was dropped from the work file, which stays for a reprint.
  EXPECT_EQ(*platform::ReadWholeFile(*env_, dir_ / kJobFile), "linha\r\n \r");
}

TEST_F(DispatchTest, ChoosingAgainOffersEveryDestination) {
  WriteJob("x");
  PrintOptions options;
  options.destination = "Laser";
  // choose_each_time makes the dispatcher ask even though a destination is set. The offer lists
  // the system queues first, then the three fixed destinations, and the answer Matricial replaces
  // Laser.
  options.choose_each_time = true;
  ports_.choice = "Matricial";
  ASSERT_OK(Dispatch(options));
  EXPECT_EQ(ports_.offered, (std::vector<std::string>{"Laser", "Matricial", "NAO DOS",
                                                      "Sem Impressora", "Arquivo PDF"}));
  ASSERT_EQ(printers_->sent.size(), 1u);
  EXPECT_EQ(printers_->sent[0].queue, "Matricial");
}

TEST_F(DispatchTest, AFailedSubmitIsToldAndReturned) {
  WriteJob("x");
  // With refuse set, Submit returns an IO error; the operator gets a message whose second line
  // asks to check the printer, and the caller gets the failed status.
  printers_->refuse = true;
  PrintOptions options;
  options.destination = "Laser";
  EXPECT_FALSE(Dispatch(options).ok());
  ASSERT_EQ(ports_.told.size(), 1u);
  EXPECT_EQ(ports_.told[0][1], Cp850("Verifique se a Impressora está ligada."));
}

TEST_F(DispatchTest, NoPrinterShowsTheFile) {
  WriteJob("x");
  PrintOptions options;
  // Nothing is submitted: the work file itself goes to View, and the result reports kViewed.
  options.destination = kSemImpressora;
  Result<Dispatched> d = Dispatch(options);
  ASSERT_OK(d);
  EXPECT_EQ(d->result, DispatchResult::kViewed);
  EXPECT_EQ(ports_.viewed, std::vector<std::string>{dir_ / kJobFile});
}

TEST_F(DispatchTest, APdfFileNeverOverwritesAnotherJob) {
  WriteJob("primeiro");
  PrintOptions options;
  options.destination = kPdfFile;
  Result<Dispatched> a = Dispatch(options);
  // Both calls use the same job and CPF, so the second finds 12345678909.pdf taken and adds -2.
  Result<Dispatched> b = Dispatch(options);
  ASSERT_OK(a);
  ASSERT_OK(b);
  EXPECT_EQ(a->pdf_path, dir_ / "12345678909.pdf");
  EXPECT_EQ(b->pdf_path, dir_ / "12345678909-2.pdf");
  EXPECT_EQ(platform::ReadWholeFile(*env_, b->pdf_path)->substr(0, 5), "%PDF-");
  EXPECT_TRUE(IsPdfDestination(kPdfFile));
}

TEST_F(DispatchTest, NaoDosStartsTheProgramWithAnArgumentVector) {
  // The work folder has a blank in its name: the file is one argument.
  const std::string work = dir_ / "pasta de trabalho";
  ASSERT_OK(env_->CreateDir(work));
  const std::string program = dir_ / "nodosimp";
  // The script writes each argument it gets, in brackets, to an args file beside itself, so a path
  // split at its blank would show as two entries.
  ASSERT_OK(platform::WriteFileAtomic(
      *env_, program, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/args\"\n"));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  folders_ = {work, dir_.path()};
  ASSERT_OK(platform::WriteFileAtomic(*env_, work + "/" + kJobFile, "x"));
  PrintOptions options;  // NAO DOS
  // show_first becomes the "pre" argument after "96", as NaoDosArguments(true, false) gives.
  options.show_first = true;
  ASSERT_OK(Dispatch(options));
  EXPECT_EQ(*platform::ReadWholeFile(*env_, dir_ / "args"),
            "[" + work + "/NAO-DOS.TXT]\n[96]\n[pre]\n");
}

// Fault: nodosimp's failure (no printer at all, a refused job) was taken for
// a print; it wrote its reason to the terminal under the screen and the
// operator was told nothing.
TEST_F(DispatchTest, ANaoDosFailureIsToldWithItsReason) {
  const std::string program = dir_ / "nodosimp";
  // The script writes a reason to stderr and exits 1. The dispatcher must pass that reason on as
  // the message's second line and return kIoError.
  ASSERT_OK(platform::WriteFileAtomic(
      *env_, program, "#!/bin/sh\necho 'nodosimp: nenhuma impressora' >&2\nexit 1\n"));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  WriteJob("x");
  Result<Dispatched> r = Dispatch(PrintOptions{});
  EXPECT_EQ(r.status().code(), StatusCode::kIoError);
  ASSERT_EQ(ports_.told.size(), 1u);
  EXPECT_EQ(ports_.told[0],
            (std::vector<std::string>{Cp850("ATENÇÃO !!! A impressão não foi feita"),
                                      "nodosimp: nenhuma impressora"}));
  // Its error output was only borrowed.
  auto left = env_->ListDir(dir_.path());
  ASSERT_OK(left);
  EXPECT_EQ(left->size(), 2u);  // the program and the job
}

TEST(NaoDosArgumentsTest, FollowTheTwoSettings) {
  // The first flag adds "pre" and the second "sel"; together they join into one "pre/sel"
  // argument, and "96" leads in every case.
  EXPECT_EQ(NaoDosArguments(true, true), (std::vector<std::string>{"96", "pre/sel"}));
  EXPECT_EQ(NaoDosArguments(true, false), (std::vector<std::string>{"96", "pre"}));
  EXPECT_EQ(NaoDosArguments(false, true), (std::vector<std::string>{"96", "sel"}));
  EXPECT_EQ(NaoDosArguments(false, false), (std::vector<std::string>{"96"}));
}

TEST(FileNamesTest, NamesFromTextAreSafe) {
  // "/" and each ".." become one underscore each: "../../etc/passwd" turns into four underscores
  // before "etc". A name of only dots or blanks becomes "_".
  const std::pair<std::string, std::string> cases[] = {
      {"JOSE DA SILVA", "JOSE DA SILVA"},
      {"../../etc/passwd", "____etc_passwd"},
      {"A\\B/C", "A_B_C"},
      {"tab\there", "tab_here"},
      {"..", "_"},
      {"   ", "_"},
      {Cp850("JOÃO"), "JOÃO"},  // code page 850 becomes UTF-8 on disk
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(SafeFileName(in), want) << in;
  // The copy name is the CPF, the name and ".TXT": trailing blanks go, and in this example JOSE DA
  // SILVA loses DA. "ANA/../X B" gets three underscores for "/", ".." and "/".
  EXPECT_EQ(TaxpayerCopyName("12345678909", "JOSE DA SILVA     "), "12345678909JOSE SILVA.TXT");
  EXPECT_EQ(TaxpayerCopyName("12345678909", "MARIA"), "12345678909MARIA.TXT");
  EXPECT_EQ(TaxpayerCopyName("12345678909", "ANA/../X B"), "12345678909ANA___X B.TXT");
}

TEST_F(DispatchTest, ATaxpayerCopyJoinsTheRunAndReplacesAnOlderCopy) {
  WriteJob("first;");
  ASSERT_OK(platform::WriteFileAtomic(*env_, dir_ / "12345678909JOSE SILVA.TXT", "old copy"));
  ASSERT_OK(platform::WriteFileAtomic(*env_, dir_ / kTaxpayerFile, "jose"));
  // The taxpayer file is appended to the job ("first;" + "jose"), written over the older copy
  // under the taxpayer's name, and then removed.
  ASSERT_OK(KeepTaxpayerCopy(*env_, dir_.path(), "12345678909", "JOSE DA SILVA"));
  EXPECT_EQ(*platform::ReadWholeFile(*env_, dir_ / kJobFile), "first;jose");
  EXPECT_EQ(*platform::ReadWholeFile(*env_, dir_ / "12345678909JOSE SILVA.TXT"), "jose");
  EXPECT_FALSE(env_->Exists(dir_ / kTaxpayerFile));
}

TEST(LpstatTest, QueuesAndDefault) {
  // Blank lines in the queue list are dropped, and with no default line the default name is empty.
  // Destinations with no queues still offers the three fixed ones.
  PrinterList l = ParseLpstat("Laser\nPDF_Virtual\n\n", "system default destination: Laser\n");
  EXPECT_EQ(l.names, (std::vector<std::string>{"Laser", "PDF_Virtual"}));
  EXPECT_EQ(l.default_name, "Laser");
  EXPECT_EQ(ParseLpstat("", "no system default destination\n").default_name, "");
  EXPECT_EQ(Destinations({}), (std::vector<std::string>{"NAO DOS", "Sem Impressora", "Arquivo PDF"}));
}

}  // namespace
}  // namespace dodu::print
