// The real program in a real terminal (tmux) over the demonstration folder,
// sending through the tests' SMTP server on 127.0.0.1: Opções › E-mail, from
// a send refused before the account is set, through the account (the
// password typed hidden and not memorised), a CPF in no register and a file
// that is not there refused, to a mail prepared with F1 on the CPF, the
// pending notices, a merged letter and an attachment, sent at once and sent
// again with "Envia o Email". Skipped where tmux, the built program,
// /usr/bin/python3 or python3-aiosmtpd are missing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/codepage.h"
#include "core/variables.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "print/letter_merge.h"
#include "print/letter_template.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "smtp_sink.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/opener_context.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

constexpr char kMailUser[] = "escritorio";
constexpr char kMailPassword[] = "s3nh@Oculta";

// The letter template: the field Nome between its marks, code page 850.
std::string LetterBytes() {
  return Cp850("Prezada ") + "\xAE" "Nome" "\xAF" + Cp850(",\r\nSegue o recibo da declaração.");
}

class TmuxMailTest : public testing::TmuxDemoTest {
 protected:
  TmuxMailTest() : TmuxDemoTest("dodu_mail_e2e") {}

  // The demo taxpayer's address in the register, and her lines of the
  // warnings table: two notices and a calculation warning.
  void PrepareDemo(platform::Env& env, const std::string& demo) {
    platform::RecordingSink sink;
    store::RecordingWaitObserver wait;
    store::OpenerContext ctx(env, sink, wait);
    ctx.installation_folder = demo;
    ctx.data_folder = demo;
    ctx.work_folder = WorkFolder(demo);
    store::WorkAreas areas;
    ASSERT_TRUE(store::ABERTURA(ctx, areas, 9).ok());
    store::WorkArea& reg = *areas.Get(store::kRegisterArea);
    ASSERT_TRUE(reg.Top().ok());
    store::Record r = *reg.Current();
    ASSERT_TRUE(reg.table().LockRecord(reg.recno()).ok());
    ASSERT_TRUE(r.PutText("EMAIL", "maria@cliente.test").ok());
    ASSERT_TRUE(reg.WriteCurrent(r).ok());
    reg.table().UnlockRecord(reg.recno());
    ASSERT_TRUE(store::ABERTURA(ctx, areas, 11).ok());
    store::WorkArea& warnings = *areas.Get(store::kWarningsArea);
    struct Line {
      int coderr;
      const char* observ;
    };
    for (const Line& l : {Line{0, "Traga o informe do banco"}, Line{5, "Aviso do cálculo"},
                          Line{0, "Falta o recibo do médico"}}) {
      store::Record w = warnings.table().BlankRecord();
      ASSERT_TRUE(w.PutText("CPF", kDemoTaxpayerCpf).ok());
      ASSERT_TRUE(w.PutText("OBSERV", Cp850(l.observ)).ok());
      ASSERT_TRUE(w.PutNumber("CODERR", core::Decimal::FromInt(l.coderr)).ok());
      Result<store::RecNo> n = warnings.table().Append(w);
      ASSERT_TRUE(n.ok());
      warnings.table().UnlockRecord(*n);
    }
    areas.CloseAll();
    std::ofstream(demo + "/carta.txt", std::ios::binary) << LetterBytes();
  }

  // Opções › E-mail, then `path` inside it.
  void Mail(const std::string& path) {
    Keys("C-F10");
    Keys("Right Down");
    for (int i = 0; i < 12; ++i) Keys("Down");
    Keys("Right " + path);
  }

  // The installation's defaults as stored.
  store::Record Defaults(platform::Env& env, const std::string& demo) {
    auto t = store::Table::Open(
        env, demo + "/" + store::TableFileName(*store::FindTable(43), store::NameContext{}) + ".DBF",
        store::Sharing::kShared);
    EXPECT_TRUE(t.ok());
    return *(*t)->Read(store::RecNo{1});
  }

  // The letter merged for the demo taxpayer, as the mail carries it.
  static std::string MergedLetter() {
    core::VariableMap vars;
    vars.Declare("NOMECONTR", Cp850(kDemoTaxpayerName));
    return core::Cp850ToUtf8(
        print::MergedText(print::ParseTemplate(LetterBytes()), vars, print::FeeRates{}));
  }

  // "Nome da Carta:", then the password, then the box of the mail sent.
  void LetterPasswordAndSent() {
    ASSERT_TRUE(WaitFor("Nome da Carta:")) << Capture();
    Keys("CARTA Enter");
    ASSERT_TRUE(WaitFor("Informe a senha:")) << Capture();
    Keys("-l '" + std::string(kMailPassword) + "'");
    ASSERT_TRUE(WaitFor("***********")) << Capture();
    EXPECT_EQ(Capture().find(kMailPassword), std::string::npos);
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Email enviado")) << Capture();
    Keys("Enter");
  }

  dodu::testing::SmtpSink sink_;
};

TEST_F(TmuxMailTest, AccountPreparedMailAndSendingThroughTheMenu) {
  const std::string why =
      sink_.Start(folder_ + "/sink", dodu::testing::SmtpSink::Mode::kPlain, kMailUser,
                  kMailPassword);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(PrepareDemo(*env, demo));
  const std::string attachment = folder_ + "/recibo.txt";
  std::ofstream(attachment, std::ios::binary) << "recibo\r\n";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // Nothing configured yet: refused before any connection.
  Mail("Down Down Enter");
  ASSERT_TRUE(WaitFor("Falta configurar o nome do usuário do email")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(sink_.Connections(), 0);

  // The account; the password is not memorised.
  Mail("Enter");
  ASSERT_TRUE(WaitFor("Configura o Email")) << Capture();
  ASSERT_TRUE(WaitFor("smtps:// TLS")) << Capture();  // the server's hint
  Keys("-l 'smtp://127.0.0.1:" + std::to_string(sink_.port()) + "'");
  Keys("Enter");
  Keys("-l '" + std::string(kMailUser) + "'");
  Keys("Enter");
  Keys("-l 'escritorio@contab.test'");
  Keys("Enter");
  Keys("N");
  Keys("-l '" + std::string(kMailPassword) + "'");
  ASSERT_TRUE(WaitFor("***********")) << Capture();
  EXPECT_EQ(Capture().find(kMailPassword), std::string::npos);
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // A CPF no register holds is refused; a file that is not there stops the
  // sending before any connection, and another mail is prepared.
  Mail("Down Enter");
  ASSERT_TRUE(WaitFor("Prepara o Email")) << Capture();
  Keys("52998224725");
  ASSERT_TRUE(WaitFor("O contribuinte não foi localizado")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("O contribuinte não foi localizado")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("MARIA JOS")) << Capture();
  Keys("Enter");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("maria@cliente.test")) << Capture();
  Keys("Enter");
  Keys("-l 'Recibo'");
  Keys("Enter");
  Keys("-l '" + folder_ + "/nada.pdf'");
  Keys("Enter");
  Keys("N");
  Keys("N");
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Envia agora o Email?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("nada.pdf")) << Capture();
  ASSERT_TRUE(WaitFor("não encontrado")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Envia Email para outro contribuinte?")) << Capture();
  EXPECT_EQ(sink_.Connections(), 0);
  Keys("S");

  // The mail: F1 on the CPF lists the register; the address comes with her.
  ASSERT_TRUE(WaitFor("Prepara o Email")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("MARIA JOS")) << Capture();
  Keys("Enter");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("maria@cliente.test")) << Capture();
  Keys("Enter");
  Keys("-l 'Pendências da declaração'");
  Keys("Enter");
  Keys("-l '" + attachment + "'");
  Keys("Enter");
  Keys("S");
  Keys("S");
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Envia agora o Email?")) << Capture();
  Keys("S");
  ASSERT_NO_FATAL_FAILURE(LetterPasswordAndSent());
  ASSERT_TRUE(WaitFor("Envia Email para outro contribuinte?")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // "Envia o Email" sends the mail prepared last once more.
  Mail("Down Down Enter");
  ASSERT_NO_FATAL_FAILURE(LetterPasswordAndSent());
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string body =
      "Traga o informe do banco\r\nFalta o recibo do médico\r\n" + MergedLetter();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(sink_.WaitForMessage(n));
    EXPECT_EQ(sink_.Part(n, "from"), "escritorio@contab.test");
    EXPECT_EQ(sink_.Part(n, "to"), "maria@cliente.test");
    EXPECT_EQ(sink_.Part(n, "subject"), "Pendências da declaração");
    EXPECT_EQ(sink_.Part(n, "body"), body);
    EXPECT_EQ(sink_.Part(n, "name"), "recibo.txt");
    EXPECT_EQ(sink_.Part(n, "attached"), "recibo\r\n");
  }
  EXPECT_NE(body.find("Prezada MARIA JOSÉ DA CONCEIÇÃO,"), std::string::npos) << body;

  const store::Record stored = Defaults(*env, demo);
  EXPECT_EQ(stored.GetTrimmed("SER_SMTP").value_or(""),
            "smtp://127.0.0.1:" + std::to_string(sink_.port()));
  EXPECT_EQ(stored.GetTrimmed("NOM_USUA").value_or(""), kMailUser);
  EXPECT_EQ(stored.GetTrimmed("EMA_USUA").value_or(""), "escritorio@contab.test");
  EXPECT_EQ(stored.GetTrimmed("MEMORIZ").value_or(""), "N");
  EXPECT_EQ(stored.GetTrimmed("SEN_USUA").value_or("x"), "");
}

}  // namespace
}  // namespace dodu::shell
