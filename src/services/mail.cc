/*
 * Sends one mail over SMTP through libcurl. ParseSmtpServer turns the operator's server text into
 * a URL and a TLS rule, PendingNotices gathers a taxpayer's warnings from table 11, and
 * MANDA_EMAIL checks account and draft, gathers body, attachment and password from the caller's
 * sources, composes the message and hands it to SendMail. Every refusal or failure in MANDA_EMAIL
 * answers false; a sent mail shows the information box.
 */
#include "services/mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>

#include "core/codepage.h"
#include "core/id_format.h"
#include "platform/paths.h"
#include "services/internal/http_get.h"
#include "services/internal/texts.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using core::Cp850;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool HostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

struct Upload {
  const std::string* text;
  size_t sent = 0;
};

// Hands libcurl the next piece from where the last call stopped; once all is sent it answers 0,
// which ends the upload.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  Upload& up = *static_cast<Upload*>(user);
  const size_t n = std::min(size * count, up.text->size() - up.sent);
  std::copy_n(up.text->data() + up.sent, n, buffer);
  up.sent += n;
  return n;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The Message-ID: the time, a random number, and the sender's domain.
std::string MessageId(const platform::CivilTime& t, const std::string& from) {
  std::random_device rd;
  // Two draws of the random device make 64 bits, printed as 16 hexadecimal digits after the 14
  // digits of the time.
  const uint64_t r = (static_cast<uint64_t>(rd()) << 32) | rd();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.%016llx", t.year, t.month, t.day,
                t.hour, t.minute, t.second, static_cast<unsigned long long>(r));
  const size_t at = from.rfind('@');
  // The text after the sender's last '@', or "localhost" when it has none.
  const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
  return "<" + std::string(buf) + "@" + domain + ">";
}

// The last component of a native path.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<SmtpEndpoint> ParseSmtpServer(std::string_view server) {
  const std::string text = internal::Trimmed(server);
  if (text.empty()) return std::nullopt;
  SmtpEndpoint e;
  std::string scheme = "smtp";
  std::string rest = text;
  int port = 587;
  e.require_tls = true;
  const std::string lower = Lower(text);
  if (lower.rfind("smtps://", 0) == 0) {
    scheme = "smtps";
    rest = text.substr(8);
    port = 465;
    e.require_tls = false;
  } else if (lower.rfind("smtp://", 0) == 0) {
    rest = text.substr(7);
    port = 25;
    e.require_tls = false;
  } else if (text.find("://") != std::string::npos) {
    return std::nullopt;
  }
  std::string host = rest;
  const size_t colon = rest.rfind(':');
  // A colon is the port separator only when no ']' follows it: "[::1]:25" gives host "[::1]" and
  // port 25, while "[::1]" keeps its colons inside the brackets and the default port.
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
    host = rest.substr(0, colon);
    const std::string digits = rest.substr(colon + 1);
    // At most five digits and nothing else, so stoi cannot throw; the value must then lie in
    // 1..65535.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    port = std::stoi(digits);
    if (port < 1 || port > 65535) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  // Inside brackets colons are allowed as well; otherwise a host holds only letters, digits, '.',
  // '-' and '_', so a lone '[', a space or a '/' refuses the whole text.
  const bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  for (size_t i = bracketed ? 1 : 0; i < host.size() - (bracketed ? 1 : 0); ++i) {
    const char c = host[i];
    if (!(HostCharacter(c) || (bracketed && c == ':'))) return std::nullopt;
  }
  e.url = scheme + "://" + host + ":" + std::to_string(port);
  return e;
}

SendOutcome SendMail(const SmtpEndpoint& endpoint, const SmtpLogin& login, const std::string& from,
                     const std::string& to, const std::string& message,
                     const SmtpOptions& options) {
  SendOutcome out;
  // The transfer handle, without the HTTP options, with the caller's time limits.
  internal::CurlHandle h = internal::NewTransferHandle(
      endpoint.url, internal::HttpLimits{options.connect_ms, options.total_ms});
  if (!h) {
    out.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return out;
  }
  CURL* c = h.get();
  if (endpoint.require_tls) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  if (!login.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.c_str());
  }
  const std::string envelope_from = "<" + from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelope_from.c_str());
  // The recipient list is freed by its deleter on return, after the transfer; envelope_from and up
  // likewise last until curl_easy_perform is done.
  std::unique_ptr<curl_slist, SlistDeleter> rcpt(
      curl_slist_append(nullptr, ("<" + to + ">").c_str()));
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  Upload up{&message};
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  const CURLcode rc = curl_easy_perform(c);
  // Only the client's own text: a server's reply could echo what was sent.
  if (rc != CURLE_OK) {
    out.error = curl_easy_strerror(rc);
    return out;
  }
  out.ok = true;
  return out;
}

Result<std::optional<std::string>> PendingNotices(store::OpenerContext& ctx,
                                                  store::WorkAreas& areas,
                                                  const std::string& cpf) {
  // The selected area and whether table 11 was open are noted, so the end closes only what was
  // opened here and selects the earlier area again.
  const store::WorkAreaId selected = areas.current();
  const bool was_open = areas.Get(store::kWarningsArea) != nullptr;
  if (!was_open) DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, 11));
  store::WorkArea* area = areas.Get(store::kWarningsArea);
  Result<std::optional<std::string>> out = std::optional<std::string>();
  if (area == nullptr) {
    out = Status::NotFound("tabela 11 não foi aberta");
  } else {
    std::optional<std::string> notices;
    Status s = area->SetOrder(1);
    // A failed order change is carried on as the search's result, so both reach the same error
    // branch.
    Result<bool> found = s.ok() ? area->Seek(cpf) : Result<bool>(s);
    if (!found.ok()) {
      out = found.status();
    } else if (*found) {
      // Found: the answer becomes a text, possibly empty; not found leaves nullopt, which
      // MANDA_EMAIL reports as a CPF not found.
      notices = "";
      while (!area->eof()) {
        Result<store::Record> r = area->Current();
        if (!r.ok()) {
          out = r.status();
          break;
        }
        // Records are read in CPF order from the first match; the first record of another CPF ends
        // the walk.
        if (r->GetTrimmed("CPF").value_or("") != cpf) break;
        // Only records whose CODERR is zero add their OBSERV, each ending in "\r\n"; a record
        // without a readable CODERR counts as 1 and is left out.
        if (r->GetNumber("CODERR").value_or(core::Decimal::FromInt(1)).IsZero()) {
          *notices += internal::Trimmed(r->GetText("OBSERV").value_or("")) + "\r\n";
        }
        if (Status next = area->Skip(); !next.ok()) {
          out = next;
          break;
        }
      }
      if (out.ok()) out = notices;
    }
  }
  if (!was_open) areas.Close(store::kWarningsArea);
  areas.Select(selected);
  return out;
}

bool MANDA_EMAIL(Operator& op, platform::Env& env, const MailAccount& account,
                 const MailDraft& draft, const MailSources& sources, const SmtpOptions& options) {
  // Converts the UTF-8 lines to cp850 for the box and answers false, so each check can return its
  // call.
  auto error = [&op](std::vector<std::string> utf8) {
    for (std::string& l : utf8) l = Cp850(l);
    internal::Error(op, utf8);
    return false;
  };
  // 1. The account and the addresses.
  if (account.user.empty()) return error({kNoUser});
  if (account.server.empty()) return error({kNoServer});
  if (draft.to.empty()) return error({kNoRecipient});
  // A line break in the subject, the recipient or the sender refuses the mail before anything is
  // read or sent.
  if (HoldsLineBreak(draft.subject) || HoldsLineBreak(draft.to) ||
      HoldsLineBreak(account.sender)) {
    return error({kLineBreakRefused});
  }
  const std::optional<SmtpEndpoint> endpoint = ParseSmtpServer(account.server);
  if (!endpoint) {
    internal::Error(op, {Cp850(kBadServer) + account.server});
    return false;
  }
  // An empty subject asks the operator; a no stops the mail.
  if (draft.subject.empty() && !op.YesNo({Cp850(kNoSubject)}, "")) return false;

  // 2. The notices.
  std::string body;
  if (draft.pending) {
    // Without a notices source the answer is an empty optional, so the mail stops with the
    // CPF-not-found box.
    Result<std::optional<std::string>> notices =
        sources.notices ? sources.notices(draft.cpf) : Result<std::optional<std::string>>(
                                                           std::optional<std::string>());
    if (!notices.ok()) {
      internal::Error(op, {notices.status().ToString()});
      return false;
    }
    if (!notices->has_value()) {
      internal::Error(op, {Cp850("CPF ") + internal::Trimmed(core::ContaPonto(draft.cpf)) +
                               Cp850(" não encontrado!"),
                           Cp850(kNoticesElsewhere)});
      return false;
    }
    body += **notices;
  }

  // 3. The letter.
  if (draft.letter) {
    // A missing letter source, or one answering nothing, stops the mail with no box shown here.
    std::optional<std::string> letter = sources.letter ? sources.letter() : std::nullopt;
    if (!letter) return false;
    body += *letter;
  }

  // 4. The attachment.
  OutgoingMail mail;
  if (!draft.attachment.empty()) {
    std::optional<std::string> path =
        sources.attachment ? sources.attachment(draft.attachment) : std::nullopt;
    // A missing source, no path or an unreadable file all show the same not-found box.
    Result<std::string> bytes =
        path ? platform::ReadWholeFile(env, *path) : Result<std::string>(Status::NotFound(""));
    if (!bytes.ok()) {
      internal::Error(op, {Cp850("Arquivo ") + draft.attachment + Cp850(" não encontrado")});
      return false;
    }
    // The attachment is named by the last part of its path, in cp850; a mail with only an
    // attachment gets the see-attachment text as its body.
    mail.attachment_name = core::Utf8ToCp850(BaseName(*path));
    mail.attachment_bytes = std::move(*bytes);
    if (body.empty()) body = Cp850(kSeeAttachment);
  }

  // 5.
  if (body.empty() && !op.YesNo({Cp850(kNoText)}, "")) return false;

  // 6.
  std::string password = account.password;
  if (password.empty()) {
    // A password typed now serves this mail only; the account is left as it is.
    std::optional<std::string> typed = sources.password ? sources.password() : std::nullopt;
    if (!typed) return false;
    password = *typed;
  }

  // 7.
  mail.from = account.sender;
  mail.to = draft.to;
  mail.subject = draft.subject;
  mail.body = body;
  // One reading of the clock serves both the date text and the Message-ID.
  const platform::CivilTime now = env.clock().Now();
  const std::string message =
      ComposeMessage(mail, MailDate(now), MessageId(now, account.sender));
  const SendOutcome sent =
      SendMail(*endpoint, SmtpLogin{core::Cp850ToUtf8(account.user), core::Cp850ToUtf8(password)},
               account.sender, draft.to, message, options);
  if (!sent.ok) {
    internal::Error(op, {"Error: " + core::Utf8ToCp850(sent.error)});
    return false;
  }
  op.Box(kInfoBox, {Cp850(kSent)}, "");
  return true;
}

}  // namespace dodu::services
