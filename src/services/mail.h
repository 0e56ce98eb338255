// E-mail to a taxpayer through the office's own SMTP server (libcurl's SMTP
// client, on the services' shared transfer set-up: 10 seconds to connect, 60
// for the whole exchange).
//
// The server setting (SER_SMTP) names how the connection is protected:
//   "host" or "host:port"        STARTTLS required, port 587 by default: a
//                                server that does not offer it is refused
//                                before the user name and password go out;
//   "smtps://host[:port]"        TLS from the first byte, port 465 by default;
//   "smtp://host[:port]"         a plain connection, port 25 by default, only
//                                when written so (a loopback server, an old
//                                one): the password then crosses in clear.
// The server's certificate is always verified.
//
// The message is built in memory: UTF-8 text converted from code page 850,
// the subject and an accented file name as RFC 2047 encoded words, Date and
// Message-ID headers, and the attachment as a second MIME part in base64.
// A subject or an address holding a CR or an LF is refused: it would add
// headers of its own. The password goes only to libcurl; no text shown or
// written here carries it.
//
// MANDA_EMAIL runs the checks before sending in their order; each one that
// fails ends with its box before any connection is made.
#ifndef DODU_SERVICES_MAIL_H_
#define DODU_SERVICES_MAIL_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "services/operator.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

// ---- where the mail goes --------------------------------------------------------

struct SmtpEndpoint {
  std::string url;           // "smtp://host:port" or "smtps://host:port"
  bool require_tls = false;  // STARTTLS demanded of a "smtp://" url
  bool operator==(const SmtpEndpoint&) const = default;
};

// The endpoint of a SER_SMTP text (blanks around it dropped). nullopt for an
// empty text, a scheme other than the two, an empty host, a port that is not a
// number from 1 to 65535, or a text with a blank, a path or a control
// character in it.
std::optional<SmtpEndpoint> ParseSmtpServer(std::string_view server);

// ---- the message ---------------------------------------------------------------

struct OutgoingMail {
  std::string from;     // EMA_USUA, ASCII address
  std::string to;       // CEMAIL_ENV
  std::string subject;  // code page 850
  std::string body;     // code page 850; lines ended by CR LF or LF
  // The attachment: its name as the mail shows it (code page 850) and its
  // bytes. No name: no attachment.
  std::string attachment_name;
  std::string attachment_bytes;
};

// `text` in base64, in lines of 76 characters ended by CR LF (the last line
// too); an empty text gives "".
std::string Base64Lines(std::string_view bytes);

// A header value as it may go on the wire: ASCII text as it is; otherwise
// RFC 2047 encoded words ("=?UTF-8?B?...?=") of the UTF-8 of `cp850`, never
// cutting a character, joined by CR LF and a blank.
std::string EncodedHeaderText(std::string_view cp850);

// True when `text` holds a CR or an LF (a header injected).
bool HoldsLineBreak(std::string_view text);

// The whole message, headers and body, with CR LF line ends. `date` is the
// Date header's value, `message_id` the Message-ID's (with its angle
// brackets). Without an attachment the body is the only part.
std::string ComposeMessage(const OutgoingMail& mail, const std::string& date,
                           const std::string& message_id);

// "Mon, 14 Dec 2026 11:05:48 -0000": the local time of the office, whose zone
// the program does not know.
std::string MailDate(const platform::CivilTime& t);

// ---- sending -------------------------------------------------------------------

struct SmtpLogin {
  std::string user;      // NOM_USUA
  std::string password;  // never shown nor written
};

struct SmtpOptions {
  long connect_ms = 10000;
  long total_ms = 60000;
  // A file of certificate authorities to trust instead of the system's (a
  // test's own authority); empty: the system's.
  std::string ca_file;
};

struct SendOutcome {
  bool ok = false;
  std::string error;  // the client's text of the failure (ASCII)
};

// Connects, authenticates when a user is given, and sends `message` (as
// ComposeMessage built it) from `from` to `to`.
SendOutcome SendMail(const SmtpEndpoint& endpoint, const SmtpLogin& login, const std::string& from,
                     const std::string& to, const std::string& message,
                     const SmtpOptions& options);

// ---- the pending notices ---------------------------------------------------------

// The taxpayer's notices of the warnings table (table 11) of the current data
// folder: the text OBSERV of every line whose CODERR is 0, each followed by
// CR LF (the calculation warnings are never mailed). nullopt when the table
// holds no line at all of `cpf`. The table is opened shared when it is not
// open, and closed again.
Result<std::optional<std::string>> PendingNotices(store::OpenerContext& ctx,
                                                  store::WorkAreas& areas,
                                                  const std::string& cpf);

// ---- MANDA_EMAIL ----------------------------------------------------------------

// The office's account as table 43 keeps it (code page 850, trimmed).
struct MailAccount {
  std::string server;    // SER_SMTP
  std::string user;      // NOM_USUA
  std::string sender;    // EMA_USUA
  std::string password;  // SEN_USUA: empty when not memorised
};

// The mail being prepared (code page 850, trimmed).
struct MailDraft {
  std::string cpf;         // CPFEMAIL, 11 digits
  std::string to;          // CEMAIL_ENV
  std::string subject;     // CASSUNTO
  std::string attachment;  // CANEXO: a path as the operator typed it
  bool pending = false;    // CENVPEND
  bool letter = false;     // CEDITEXT
};

// What the sending reaches beyond itself. Each may be left unset when the
// draft does not need it.
struct MailSources {
  // The notices of the draft's taxpayer (PendingNotices).
  std::function<Result<std::optional<std::string>>(const std::string& cpf)> notices;
  // The letter picked and merged for the taxpayer, code page 850; nullopt
  // when none was picked or it could not be merged (its box was shown).
  std::function<std::optional<std::string>()> letter;
  // The password asked of the operator; nullopt when the operator gave up.
  std::function<std::optional<std::string>()> password;
  // The native path of the attachment as typed; nullopt when there is no
  // such file.
  std::function<std::optional<std::string>(const std::string& typed)> attachment;
};

// The texts of the boxes (UTF-8).
inline constexpr char kNoUser[] = "Falta configurar o nome do usuário do email";
inline constexpr char kNoServer[] = "Falta configurar o servidor SMTP do email";
inline constexpr char kNoRecipient[] = "Preencha antes o endereço para enviar";
inline constexpr char kLineBreakRefused[] =
    "Assunto ou endereço de email com caracteres inválidos";
inline constexpr char kBadServer[] = "Servidor SMTP inválido: ";
inline constexpr char kNoSubject[] = "Vai enviar um texto sem o assunto?";
inline constexpr char kNoticesElsewhere[] =
    "Para enviar as pendências ele deve estar na pasta atual";
inline constexpr char kSeeAttachment[] = "Veja arquivo anexado";
inline constexpr char kNoText[] = "Email sem texto?";
inline constexpr char kSent[] = "Email enviado";

// MANDA_EMAIL: checks the account and the draft, builds the body (the
// notices, then the letter; "Veja arquivo anexado" for an attachment alone),
// asks the password when none is memorised, and sends. True when the server
// took the mail ("Email enviado"); every other end has been told in a box
// ("Error: " + the client's text for a failure of the exchange).
bool MANDA_EMAIL(Operator& op, platform::Env& env, const MailAccount& account,
                 const MailDraft& draft, const MailSources& sources,
                 const SmtpOptions& options = {});

}  // namespace dodu::services

#endif  // DODU_SERVICES_MAIL_H_
