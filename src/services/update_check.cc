/*
 * Runs the update check: one TCP exchange with the configured server, whose reply is scanned at
 * fixed offsets for a block of monthly SELIC rates and for a version record. ParseSelic and
 * ImplausibleSelic gate MergeSelic, which finds or appends each month under its own record lock.
 * ParseVersion feeds the question whether to download. UpdateCheck drives the sequence and reports
 * whether the server answered, how many rates were written, the version found and VER_ATUAL after
 * the check.
 */
#include "services/update_check.h"

#include <charconv>

#include "core/codepage.h"
#include "platform/tcp_client.h"
#include "services/internal/texts.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/selic_register.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using core::Cp850;
using internal::Trimmed;
// Entry i starts at marker + 16 + 12·i, so the twelfth starts at marker + 148 and needs the reply
// to reach marker + 159.
constexpr size_t kSelicOffset = 16;
constexpr size_t kSelicStep = 12;
constexpr int kSelicEntries = 12;
// Cap on reply bytes passed to TcpExchange as max_bytes.
constexpr size_t kReplyLimit = 8000;
constexpr int kUpdateBarRow = 18;
constexpr int kUpdateBarCol = 21;

// Pads to two digits: 7 gives "07", 12 stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

const char kTitle[] = "Atualização de versão";

// "Selic de mm/yyyy não atualizada: registro em uso em outro terminal".
void MonthNotWritten(Operator& op, const core::YearMonth& m) {
  op.Box(kErrorBox,
         {Cp850("Selic de ") + TwoDigits(m.month()) + "/" + std::to_string(m.year()) +
          Cp850(" não atualizada: registro em uso em outro terminal")},
         "");
}

// The record under the cursor locked within two seconds, without a box.
Status LockQuietly(store::OpenerContext& ctx, store::WorkArea& area) {
  store::WaitRule rule{2000, true, ""};
  const store::RecNo n = area.recno();
  // recno is read once before the wait, so every retry locks the same record.
  return store::WaitWhileLocked(ctx, rule, [&] { return area.table().LockRecord(n); });
}

// Fills the current record with the month key, the currency symbol and the rate, then writes it
// back; the caller holds and releases the record lock.
Status WriteMonth(store::WorkArea& area, const std::string& key, const core::Decimal& rate) {
  DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
  DODU_RETURN_IF_ERROR(r.PutText("ANOMES", key));
  DODU_RETURN_IF_ERROR(r.PutText("SIMB_MOED", "R$"));
  DODU_RETURN_IF_ERROR(r.PutNumber("TJM", rate));
  return area.WriteCurrent(r);
}

}  // namespace

std::optional<UpdateServer> ParseUpdateServer(std::string_view text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  UpdateServer s;
  // The last colon splits host from port, so "host:8080" gives port 8080, and a text with no colon
  // keeps the struct's default port.
  const size_t colon = t.rfind(':');
  if (colon == std::string::npos) {
    s.host = t;
    return s;
  }
  s.host = t.substr(0, colon);
  const std::string port = t.substr(colon + 1);
  int p = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
  // Refused: an empty host as in ":80", a port with non-digits or trailing text such as "80x", and
  // ports outside 1 to 65535.
  if (s.host.empty() || ec != std::errc() || end != port.data() + port.size() || p <= 0 ||
      p > 65535) {
    return std::nullopt;
  }
  s.port = p;
  return s;
}

std::string UpdateRequest(const std::string& host) {
  return "GET / HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Programa DODU2020\r\n\r\n";
}

std::optional<std::vector<SelicEntry>> ParseSelic(std::string_view reply) {
  const size_t marker = reply.find("SELIC");
  if (marker == std::string_view::npos) return std::nullopt;
  std::vector<SelicEntry> out;
  size_t p = marker + kSelicOffset;
  for (int i = 0; i < kSelicEntries; ++i, p += kSelicStep) {
    // Each entry needs 11 characters: the month in six at p, a blank, the rate in four at p + 7; a
    // reply ending before the last entry refuses the whole block.
    if (p + 11 > reply.size()) return std::nullopt;
    std::optional<core::YearMonth> month = store::ParseAnoMes(reply.substr(p, 6));
    // A minus sign is read too, so that the check of plausible rates names
    // the entry instead of the block going unread.
    std::string text = Trimmed(reply.substr(p + 7, 4));
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    Result<core::Decimal> rate = store::ParseRate(text);
    // A rate that trims to nothing, or a lone minus sign, refuses the block like a bad month or
    // number.
    if (!month || !rate.ok() || text.empty()) return std::nullopt;
    out.push_back({*month, negative ? -*rate : *rate});
  }
  return out;
}

std::optional<VersionRecord> ParseVersion(std::string_view reply) {
  const size_t q = reply.find("KEVA20");
  if (q == std::string_view::npos) return std::nullopt;
  // A start at or past the end gives an empty field; a field cut off by the end of the reply comes
  // back short.
  auto field = [&](size_t at, size_t len) -> std::string_view {
    if (q + at >= reply.size()) return {};
    return reply.substr(q + at, len);
  };
  VersionRecord v;
  v.version = Trimmed(field(5, 5));
  v.build_date = std::string(field(10, 8));
  const std::string size = Trimmed(field(19, 7));
  long n = 0;
  auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), n);
  // A size that is not wholly a number leaves v.size at 0.
  if (ec == std::errc() && end == size.data() + size.size()) v.size = n;
  std::string digest(field(27, 64));
  for (char& c : digest) {
    // Upper-case hex digits are lowered so the digest is kept in lower case.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  // A short or non-hexadecimal digest only leaves sha256 empty; the record is still returned.
  if (digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos) {
    v.sha256 = digest;
  }
  return v;
}

std::vector<std::string> ImplausibleSelic(const std::vector<SelicEntry>& entries,
                                          const core::YearMonth& current) {
  const core::Decimal ceiling = core::Decimal::FromInt(5);
  std::vector<std::string> out;
  for (const SelicEntry& e : entries) {
    const std::string month = TwoDigits(e.month.month()) + "/" + std::to_string(e.month.year());
    // A month after current is reported as still to come, and its rate is then not checked.
    if (e.month.MonthsSince(current) > 0) {
      out.push_back(month + ": mês ainda por vir");
    } else if (e.rate > ceiling || e.rate < core::Decimal()) {
      std::string rate = e.rate.ToString();
      for (char& c : rate) {
        // The decimal point is shown as a comma in the message.
        if (c == '.') c = ',';
      }
      out.push_back(month + ": taxa de " + rate + "% ao mês");
    }
  }
  return out;
}

Result<int> MergeSelic(store::OpenerContext& ctx, store::WorkAreas& areas, Operator& op,
                       const std::vector<SelicEntry>& entries) {
  bool opened = false;
  // An area that was not open is opened here and closed at the end; an already open one gets its
  // order restored instead.
  if (areas.Get(store::kSelicArea) == nullptr) {
    DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, store::kSelicArea.number()));
    opened = true;
  }
  store::WorkArea* area = areas.Get(store::kSelicArea);
  if (area == nullptr) return Status::NotFound("UFIRM: the SELIC table is not installed");
  const int order = area->active_order();
  int written = 0;
  Status failure;
  for (const SelicEntry& e : entries) {
    const std::string key = *store::AnoMes(e.month.year(), e.month.month());
    // Order 1 is set before every seek, and a failure to set it ends the merge.
    if (Status s = area->SetOrder(1); !s.ok()) {
      failure = s;
      break;
    }
    Result<bool> found = area->Seek(key);
    if (!found.ok()) {
      failure = found.status();
      break;
    }
    if (*found) {
      Result<store::Record> r = area->Current();
      if (!r.ok()) {
        failure = r.status();
        break;
      }
      // An equal rate is skipped and not counted; a missing TJM reads as zero.
      if (r->GetNumber("TJM").value_or(core::Decimal()) == e.rate) continue;
      // A lock not got within the wait skips the month after a box, and the loop goes on.
      if (!LockQuietly(ctx, *area).ok()) {
        MonthNotWritten(op, e.month);
        continue;
      }
    } else {
      // A new record comes locked; another station appending meanwhile is
      // waited for like a record lock.
      store::RecNo added{0};
      Status s = store::WaitWhileLocked(ctx, {2000, true, ""}, [&]() -> Status {
        Result<store::RecNo> n = area->table().AppendBlank();
        if (!n.ok()) return n.status();
        added = *n;
        return Status::Ok();
      });
      // A failed append or move to the new record skips the month the same way as a refused lock.
      if (!s.ok() || !area->GoTo(added).ok()) {
        MonthNotWritten(op, e.month);
        continue;
      }
    }
    const store::RecNo n = area->recno();
    Status s = WriteMonth(*area, key, e.rate);
    // The record is unlocked whether or not the write succeeded; a write error then ends the loop.
    area->table().UnlockRecord(n);
    if (!s.ok()) {
      failure = s;
      break;
    }
    ++written;
  }
  if (opened) {
    areas.Close(store::kSelicArea);
  } else {
    (void)area->SetOrder(order);
  }
  // After a failure the count of months already written is not returned; the error is.
  if (!failure.ok()) return failure;
  return written;
}

UpdateReport UpdateCheck(store::OpenerContext& ctx, store::WorkAreas& areas, Operator& op,
                         const UpdateSettings& settings, UpdateMode mode) {
  UpdateReport report;
  report.ver_atual = settings.ver_atual;
  const bool menu = mode == UpdateMode::kFromMenu;
  // Without a server the silent check returns at once with reached false; the menu check goes on
  // to the error box.
  if (!settings.server && !menu) return report;

  op.Line(kUpdateBarRow, kUpdateBarCol, Cp850("Verificando se existe atualização...."));
  // Stays NotFound when no server is set, so the menu check takes the unreachable path.
  Result<std::string> reply = Status::NotFound("no update server configured");
  if (settings.server) {
    platform::TcpLimits limits;
    limits.connect_ms = settings.connect_ms;
    limits.reply_ms = settings.reply_ms;
    limits.max_bytes = kReplyLimit;
    reply = platform::TcpExchange(settings.server->host, settings.server->port,
                                  UpdateRequest(settings.server->host), limits);
  }
  if (!reply.ok()) {
    op.Box(kErrorBox,
           {Cp850("Erro no acesso a Internet. Tente depois!"),
            Cp850("Não é possível saber se há atualização!")},
           "");
    // The operator is asked only when checking on entry is on; a No is stored through
    // store_ver_atual when that is set.
    if (settings.ver_atual == "S") {
      const bool keep =
          op.YesNo({Cp850("Continua a fazer essa verificação sempre na entrada?")}, "");
      report.ver_atual = keep ? "S" : "N";
      if (!keep && settings.store_ver_atual) settings.store_ver_atual("N");
    }
    op.Line(kUpdateBarRow, kUpdateBarCol, "");
    return report;
  }
  report.reached = true;

  if (std::optional<std::vector<SelicEntry>> rates = ParseSelic(*reply)) {
    const platform::CivilTime now = ctx.env.clock().Now();
    const std::vector<std::string> wrong =
        ImplausibleSelic(*rates, *core::YearMonth::Of(now.year, now.month));
    if (!wrong.empty()) {
      std::vector<std::string> lines = {Cp850("As taxas SELIC recebidas não foram aceitas:")};
      // At most six offending entries are listed in the box.
      for (size_t i = 0; i < wrong.size() && i < 6; ++i) lines.push_back(Cp850(wrong[i]));
      lines.push_back(Cp850("A tabela SELIC ficou como estava."));
      op.Box(kErrorBox, lines, "");
    } else {
      Result<int> n = MergeSelic(ctx, areas, op, *rates);
      // A merge error leaves selic_written at 0 and does not stop the version check.
      if (n.ok()) report.selic_written = *n;
    }
  }

  report.version = ParseVersion(*reply);
  op.Line(kUpdateBarRow, kUpdateBarCol, "");
  if (!report.version) {
    if (menu) op.Box(kErrorBox, {Cp850("Não houve leitura sobre a atualização!")}, Cp850(kTitle));
    return report;
  }
  const VersionRecord& v = *report.version;
  // Any build date different from CULTIMAVER counts as an update, not only a later one.
  if (v.build_date == settings.cultimaver) {
    if (menu) op.Box(kInfoBox, {Cp850("Não existe atualização no momento!")}, Cp850(kTitle));
    return report;
  }
  const bool wanted =
      op.YesNo({Cp850("Aviso! Existe a versão ") + v.version + Cp850(" diferente da sua ") +
                    settings.versao,
                Cp850("Atualização feita em ") + v.build_date + Cp850(". Deseja atualizar agora?")},
               Cp850(kTitle));
  if (!wanted) return report;
  // With no download function set, downloaded stays false and the failure box is shown.
  report.downloaded = settings.download && settings.download(v);
  if (!report.downloaded) op.Box(kErrorBox, {Cp850("Nova atualização não instalada!")}, "");
  return report;
}

}  // namespace dodu::services
