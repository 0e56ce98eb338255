/*
 * Tests the mail service in layers: parsing the server field into an endpoint with its TLS demand,
 * base64 line wrapping, the Date header, gathering a taxpayer's pending notices from the warnings
 * table, and whole sends through MANDA_EMAIL against a local SMTP sink. MailSendTest wires
 * MailSources to the station folders and counts password prompts, while the sink records each
 * received message's parts for inspection; tests skip when the sink cannot start. Table and draft
 * texts are CP850, so expected strings go through Cp850, while the sink's parts are compared in
 * UTF-8.
 */
#include "services/mail.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "services/testutil.h"
#include "smtp_sink.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using core::Cp850;
using dodu::testing::SmtpSink;
using testing::ScriptedOperator;
using testing::StationFolders;

// The password must never show up in the recorded message or in any box.
constexpr char kMailUser[] = "escritorio";
constexpr char kMailPassword[] = "s3nh@-Secreta";
constexpr char kMailCpf[] = "52998224725";

// Written in binary mode so "\r\n" and embedded zero bytes reach the file unchanged.
void WriteAttachment(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SmtpServerTest, TheServerFieldNamesHowTheConnectionIsProtected) {
  struct Case {
    const char* typed;
    // nullopt means the field is refused.
    std::optional<SmtpEndpoint> want;
  };
  const Case cases[] = {
      // A bare name demands STARTTLS on the submission port.
      {"smtp.escritorio.com.br", SmtpEndpoint{"smtp://smtp.escritorio.com.br:587", true}},
      {"  smtp.escritorio.com.br:2525  ", SmtpEndpoint{"smtp://smtp.escritorio.com.br:2525", true}},
      {"smtps://mail.x.com", SmtpEndpoint{"smtps://mail.x.com:465", false}},
      {"SMTPS://mail.x.com:4650", SmtpEndpoint{"smtps://mail.x.com:4650", false}},
      // Plain only when written so.
      {"smtp://127.0.0.1", SmtpEndpoint{"smtp://127.0.0.1:25", false}},
      {"smtp://[::1]:2525", SmtpEndpoint{"smtp://[::1]:2525", false}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"http://mail.x.com", std::nullopt},
      {"smtp://", std::nullopt},
      {"mail.x.com:", std::nullopt},
      {"mail.x.com:0", std::nullopt},
      {"mail.x.com:70000", std::nullopt},
      {"mail.x.com:25a", std::nullopt},
      {"mail x.com", std::nullopt},
      {"smtp://mail.x.com/caminho", std::nullopt},
      {"mail.x.com\r\nRCPT", std::nullopt},
  };
  for (const Case& c : cases) {
    // The brackets show leading and trailing spaces in the failure message.
    EXPECT_EQ(ParseSmtpServer(c.typed), c.want) << "[" << c.typed << "]";
  }
}

TEST(MailMessageTest, Base64InLinesOf76) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg==\r\n"},
      {"fo", "Zm8=\r\n"},
      {"foo", "Zm9v\r\n"},
      {std::string("\0\xFF\r\n", 4), "AP8NCg==\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Lines(c.bytes), c.want) << c.want;
  // 57 bytes fill one line exactly; one more starts another.
  const std::string one = Base64Lines(std::string(57, 'a'));
  EXPECT_EQ(one.size(), 78u);
  EXPECT_EQ(one.substr(76), "\r\n");
  const std::string two = Base64Lines(std::string(58, 'a'));
  EXPECT_EQ(two.substr(0, 78), one);
  // The 58th byte, an "a", is encoded alone as "YQ==" on a second line.
  EXPECT_EQ(two.substr(78), "YQ==\r\n");
}

TEST(MailMessageTest, TheDateHeaderNamesTheWeekdayAndTheMonth) {
  struct Case {
    platform::CivilTime t;
    const char* want;
  };
  const Case cases[] = {
      {{2026, 12, 14, 11, 5, 48}, "Mon, 14 Dec 2026 11:05:48 -0000"},
      {{2020, 2, 29, 23, 59, 0}, "Sat, 29 Feb 2020 23:59:00 -0000"},
      {{2021, 1, 3, 0, 0, 7}, "Sun, 03 Jan 2021 00:00:07 -0000"},
  };
  // The weekday is derived from the date, e.g. the leap day 29 Feb 2020 gives "Sat"; the zone is
  // always written as -0000.
  for (const Case& c : cases) EXPECT_EQ(MailDate(c.t), c.want);
}

// The warnings table of the data folder with the lines of two taxpayers:
// `kMailCpf` has two notices and a calculation warning, the other only a warning.
void WriteWarningLines(StationFolders& f) {
  // Opening table 11 fills kWarningsArea.
  ASSERT_TRUE(store::ABERTURA(f.ctx, f.areas, 11).ok());
  store::WorkArea* area = f.areas.Get(store::kWarningsArea);
  ASSERT_NE(area, nullptr);
  struct Line {
    const char* cpf;
    int coderr;
    const char* observ;
  };
  // CODERR 0 marks a notice; any other code is a calculation warning that the notices leave out.
  for (const Line& l : {Line{"11144477735", 4, "Aviso do calculo de outro"},
                        Line{kMailCpf, 0, "Traga o informe do banco"},
                        Line{kMailCpf, 7, "Rendimento sem fonte pagadora"},
                        Line{kMailCpf, 0, "Falta o recibo do médico"}}) {
    store::Record r = area->table().BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", l.cpf).ok());
    // Stored as CP850, as the table holds it.
    ASSERT_TRUE(r.PutText("OBSERV", Cp850(l.observ)).ok());
    ASSERT_TRUE(r.PutNumber("CODERR", core::Decimal::FromInt(l.coderr)).ok());
    Result<store::RecNo> n = area->table().Append(r);
    ASSERT_TRUE(n.ok());
    // Each appended record is unlocked and the area closed afterwards, so PendingNotices opens the
    // table afresh.
    area->table().UnlockRecord(*n);
  }
  f.areas.Close(store::kWarningsArea);
}

TEST(PendingNoticesTest, OnlyTheNoticesOfTheTaxpayerAreTaken) {
  StationFolders f;
  ASSERT_NO_FATAL_FAILURE(WriteWarningLines(f));
  Result<std::optional<std::string>> mine = PendingNotices(f.ctx, f.areas, kMailCpf);
  ASSERT_TRUE(mine.ok()) << mine.status().ToString();
  ASSERT_TRUE(mine->has_value());
  // Only kMailCpf's CODERR 0 lines, in table order, each ending in CRLF.
  EXPECT_EQ(**mine, Cp850("Traga o informe do banco\r\nFalta o recibo do médico\r\n"));
  // Lines, but no notice among them: an empty text, not "not found".
  Result<std::optional<std::string>> other = PendingNotices(f.ctx, f.areas, "11144477735");
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other->has_value());
  EXPECT_EQ(**other, "");
  Result<std::optional<std::string>> none = PendingNotices(f.ctx, f.areas, "39053344705");
  ASSERT_TRUE(none.ok());
  // No line at all for the taxpayer gives nullopt, unlike the empty text above.
  EXPECT_FALSE(none->has_value());
  // PendingNotices leaves no warnings area open.
  EXPECT_EQ(f.areas.Get(store::kWarningsArea), nullptr);
}

// A real exchange with the tests' SMTP server.
class MailSendTest : public ::testing::Test {
 protected:
  void StartSink(SmtpSink::Mode mode) {
    // Start returns an empty string on success, otherwise the reason, which is used to skip.
    const std::string why = sink_.Start(f_.tmp / "sink", mode, kMailUser, kMailPassword);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(sink_.port()); }

  MailAccount Account(const std::string& server) const {
    // The account has no memorised password, so each send asks the password source.
    return MailAccount{server, kMailUser, "escritorio@contab.test", ""};
  }
  MailDraft Draft() const {
    MailDraft d;
    d.cpf = kMailCpf;
    d.to = "maria@cliente.test";
    d.subject = Cp850("Pendências da declaração de 2020");
    return d;
  }
  MailSources Sources() {
    MailSources s;
    // Notices are read from the warnings table at send time.
    s.notices = [this](const std::string& cpf) { return PendingNotices(f_.ctx, f_.areas, cpf); };
    // Counts each prompt so tests can check whether a memorised password was used instead.
    s.password = [this]() -> std::optional<std::string> {
      ++passwords_asked_;
      return password_;
    };
    // The typed path is CP850; it is turned into UTF-8 and refused with nullopt if no file is
    // there.
    s.attachment = [this](const std::string& typed) -> std::optional<std::string> {
      const std::string path = core::Cp850ToUtf8(typed);
      if (!f_.env.Exists(path)) return std::nullopt;
      return path;
    };
    return s;
  }
  bool Send(const MailAccount& account, const MailDraft& draft) {
    SmtpOptions o;
    // The sink's certificate is trusted so TLS verification succeeds against the local server.
    o.ca_file = sink_.certificate();
    return MANDA_EMAIL(op_, f_.env, account, draft, Sources(), o);
  }

  StationFolders f_;
  SmtpSink sink_;
  ScriptedOperator op_;
  // Starts correct; a test may set a wrong one.
  std::optional<std::string> password_ = std::string(kMailPassword);
  int passwords_asked_ = 0;
};

TEST_F(MailSendTest, TheNoticesAndTheAttachmentGoEncryptedByDefault) {
  ASSERT_NO_FATAL_FAILURE(StartSink(SmtpSink::Mode::kStartTls));
  ASSERT_NO_FATAL_FAILURE(WriteWarningLines(f_));
  // The length is given because the bytes hold a zero byte that would otherwise end the string.
  const std::string attached = std::string("%PDF-1.4\r\n\0\xFF\xFE binary\n", 22);
  const std::string path = f_.tmp / "Relatório final.pdf";
  WriteAttachment(path, attached);
  MailDraft d = Draft();
  d.pending = true;
  // Stored as CP850, the form a typed path has.
  d.attachment = core::Utf8ToCp850(path);
  // A subject longer than one encoded word.
  d.subject = Cp850("Pendências da declaração: ação, atenção, informação, São João, Conceição");

  ASSERT_TRUE(Send(Account(Address()), d)) << op_.AllBoxes();
  // A single box and a single password prompt for the whole send.
  EXPECT_EQ(op_.AllBoxes(), "Email enviado|\n");
  EXPECT_EQ(passwords_asked_, 1);
  ASSERT_TRUE(sink_.WaitForMessage(1));
  EXPECT_EQ(sink_.Part(1, "tls"), "yes");
  EXPECT_EQ(sink_.Part(1, "from"), "escritorio@contab.test");
  EXPECT_EQ(sink_.Part(1, "to"), "maria@cliente.test");
  EXPECT_EQ(sink_.Part(1, "subject"),
            "Pendências da declaração: ação, atenção, informação, São João, Conceição");
  // Only the notices (CODERR 0), in UTF-8.
  EXPECT_EQ(sink_.Part(1, "body"), "Traga o informe do banco\r\nFalta o recibo do médico\r\n");
  EXPECT_EQ(sink_.Part(1, "name"), "Relatório final.pdf");
  EXPECT_EQ(sink_.Part(1, "attached"), attached);
  const std::string raw = sink_.Part(1, "raw");
  EXPECT_EQ(raw.rfind("Date: ", 0), 0u) << raw;
  EXPECT_NE(raw.find("\r\nMessage-ID: <"), std::string::npos) << raw;
  // The raw message starts with the Date header and never holds the password.
  EXPECT_EQ(raw.find(kMailPassword), std::string::npos);
}

TEST_F(MailSendTest, EachFormOfTheServerFieldAgainstEachKindOfServer) {
  struct Case {
    const char* name;
    SmtpSink::Mode mode;
    const char* scheme;  // before the address
    bool sent;
    const char* tls;
  };
  const Case cases[] = {
      {"implicit TLS", SmtpSink::Mode::kImplicitTls, "smtps://", true, "yes"},
      {"plain, asked for", SmtpSink::Mode::kPlain, "smtp://", true, "no"},
      // The password is never offered over a plain connection not asked for.
      {"plain, not asked for", SmtpSink::Mode::kPlain, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpSink sink;
    const std::string why = sink.Start(f_.tmp / c.name, c.mode, kMailUser, kMailPassword);
    if (!why.empty()) GTEST_SKIP() << why;
    ScriptedOperator op;
    SmtpOptions o;
    o.ca_file = sink.certificate();
    MailDraft d = Draft();
    d.subject = "Aviso";
    // An empty scheme leaves a bare address, which demands STARTTLS; the plain sink cannot give
    // it, so the send stops before any login.
    const std::string server = c.scheme + ("127.0.0.1:" + std::to_string(sink.port()));
    MailSources s = Sources();
    s.letter = [] { return std::optional<std::string>("Prezada Maria,\r\n"); };
    d.letter = true;
    EXPECT_EQ(MANDA_EMAIL(op, f_.env, Account(server), d, s, o), c.sent) << op.AllBoxes();
    if (c.sent) {
      ASSERT_TRUE(sink.WaitForMessage(1));
      EXPECT_EQ(sink.Part(1, "tls"), c.tls);
      EXPECT_EQ(sink.Part(1, "body"), "Prezada Maria,\r\n");
    } else {
      EXPECT_EQ(op.AllBoxes(), "Error: Requested SSL level failed|\n");
      // Nothing reached the sink.
      EXPECT_EQ(sink.Part(1, "raw"), "");
    }
  }
}

TEST_F(MailSendTest, AWrongPasswordIsToldInTheClientsWords) {
  ASSERT_NO_FATAL_FAILURE(StartSink(SmtpSink::Mode::kPlain));
  password_ = "errada";
  MailDraft d = Draft();
  MailSources s = Sources();
  s.letter = [] { return std::optional<std::string>("Texto"); };
  d.letter = true;
  // Default options carry no CA file, which a plain connection asked for does not need.
  EXPECT_FALSE(MANDA_EMAIL(op_, f_.env, Account("smtp://" + Address()), d, s, {}));
  EXPECT_EQ(op_.AllBoxes(), "Error: Login denied|\n");
  // The box gives the client's wording and never echoes the wrong password.
  EXPECT_EQ(op_.AllBoxes().find("errada"), std::string::npos);
  EXPECT_EQ(sink_.Part(1, "raw"), "");
}

TEST_F(MailSendTest, AnAttachmentAloneCarriesItsOwnText) {
  ASSERT_NO_FATAL_FAILURE(StartSink(SmtpSink::Mode::kPlain));
  const std::string path = f_.tmp / "recibo.txt";
  WriteAttachment(path, "recibo");
  MailDraft d = Draft();
  d.attachment = path;
  MailAccount a = Account("smtp://" + Address());
  a.password = kMailPassword;  // memorised: not asked
  ASSERT_TRUE(MANDA_EMAIL(op_, f_.env, a, d, Sources(), {})) << op_.AllBoxes();
  EXPECT_EQ(passwords_asked_, 0);
  ASSERT_TRUE(sink_.WaitForMessage(1));
  // With no notices and no letter, the body is this fixed text pointing to the attachment.
  EXPECT_EQ(sink_.Part(1, "body"), "Veja arquivo anexado");
  EXPECT_EQ(sink_.Part(1, "name"), "recibo.txt");
  EXPECT_EQ(sink_.Part(1, "attached"), "recibo");
  // No question is asked when an attachment gives the body.
  EXPECT_TRUE(op_.questions.empty());
}

TEST_F(MailSendTest, TheChecksBeforeSendingMakeNoConnection) {
  ASSERT_NO_FATAL_FAILURE(StartSink(SmtpSink::Mode::kPlain));
  ASSERT_NO_FATAL_FAILURE(WriteWarningLines(f_));
  const std::string server = "smtp://" + Address();
  struct Case {
    const char* name;
    MailAccount account;
    MailDraft draft;
    std::vector<bool> answers;  // to the questions, in order
    bool give_up_password;
    std::string boxes;     // what the boxes said
    std::string question;  // the last question asked, "" for none
  };
  const MailAccount good = Account(server);
  // letter is set so a text exists unless a case turns it off.
  auto draft = [this](auto change) {
    MailDraft d = Draft();
    d.letter = true;
    change(d);
    return d;
  };
  auto account = [&good](auto change) {
    MailAccount a = good;
    change(a);
    return a;
  };
  // Each case is stopped by one check before any connection; boxes and question record how, with
  // answers given to the questions in order.
  const Case cases[] = {
      {"no user", account([](MailAccount& a) { a.user = ""; }), draft([](MailDraft&) {}), {}, false,
       std::string(kNoUser) + "|\n", ""},
      {"no server", account([](MailAccount& a) { a.server = ""; }), draft([](MailDraft&) {}), {},
       false, std::string(kNoServer) + "|\n", ""},
      {"no recipient", good, draft([](MailDraft& d) { d.to = ""; }), {}, false,
       std::string(kNoRecipient) + "|\n", ""},
      {"line feed in the subject", good,
       draft([](MailDraft& d) { d.subject = "Aviso\nBcc: todos@x.test"; }), {}, false,
       std::string(kLineBreakRefused) + "|\n", ""},
      {"carriage return in the address", good,
       draft([](MailDraft& d) { d.to = "maria@cliente.test\rRCPT TO:<x@y>"; }), {}, false,
       std::string(kLineBreakRefused) + "|\n", ""},
      {"a server that is no server", account([](MailAccount& a) { a.server = "http://x"; }),
       draft([](MailDraft&) {}), {}, false, std::string(kBadServer) + "http://x|\n", ""},
      {"no subject, not sent", good, draft([](MailDraft& d) { d.subject = ""; }), {false}, false,
       "", kNoSubject},
      {"notices of a taxpayer of another folder", good,
       draft([](MailDraft& d) {
         d.cpf = "39053344705";
         d.pending = true;
       }),
       {}, false,
       "CPF 390.533.447-05 não encontrado!|" + std::string(kNoticesElsewhere) + "|\n", ""},
      {"a missing attachment", good, draft([](MailDraft& d) { d.attachment = "/nada/aqui.pdf"; }),
       {}, false, "Arquivo /nada/aqui.pdf não encontrado|\n", ""},
      {"no text, not sent", good,
       draft([](MailDraft& d) {
         d.letter = false;
         d.cpf = "11144477735";  // lines, but no notice
         d.pending = true;
       }),
       {false}, false, "", kNoText},
      {"the password not given", good, draft([](MailDraft&) {}), {}, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOperator op;
    op.answers.assign(c.answers.begin(), c.answers.end());
    MailSources s = Sources();
    s.letter = [] { return std::optional<std::string>("Texto"); };
    // A password source that gives nothing makes the send stop with no box and no question.
    if (c.give_up_password) s.password = [] { return std::optional<std::string>(); };
    EXPECT_FALSE(MANDA_EMAIL(op, f_.env, c.account, c.draft, s, {}));
    EXPECT_EQ(op.AllBoxes(), c.boxes);
    // Compares the first line of the last question asked, or "" when none was.
    EXPECT_EQ(op.questions.empty() ? "" : op.questions.back().lines.at(0), c.question);
  }
  // None of the cases above opened a connection to the sink.
  EXPECT_EQ(sink_.Connections(), 0);
}

}  // namespace
}  // namespace dodu::services
