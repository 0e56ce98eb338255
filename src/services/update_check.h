// The update check: one request to the update server over a plain TCP
// connection, whose reply carries the monthly SELIC rates (merged into the
// SELIC table, table 51, which the DARF interest reads) and the current
// version of this program (a newer build is downloaded, see download.h).
//
// The request is exactly
//   "GET / HTTP/1.1" CR LF "Host: " host CR LF "User-Agent: Programa DODU2020"
//   CR LF CR LF
// and the reply is read until the server closes or 8000 bytes have come, with
// a time limit on the connection and on the reply. Only two places of the reply
// are read, counted from two markers:
//   "SELIC"   16 characters after its first letter, twelve entries 12 characters
//             apart: "yyyymm", a blank, the rate in per cent in 4 characters;
//   "KEVA20"  from its first letter: the version in the 5 characters at +5
//             (trimmed), the build date "dd/mm/yy" at +10, the installer's size
//             in bytes in the 7 characters at +19 and, when the server gives
//             it, the installer's SHA-256 in the 64 hexadecimal digits at +27.
// The rates are merged only when the marker is there and all twelve entries
// are valid and plausible (a monthly rate from 0 to 5 %, a month not after
// the current one); each month is found or appended by itself under its
// record lock. A block with an implausible entry is refused whole, with a box
// naming it: a rate the DARF interest is worked from is never guessed at.
#ifndef DODU_SERVICES_UPDATE_CHECK_H_
#define DODU_SERVICES_UPDATE_CHECK_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "platform/status.h"
#include "services/operator.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

// The environment variable naming the update server: "host" or "host:port"
// (port 80 when absent). Unset or empty: no server, see UpdateCheck.
inline constexpr char kUpdateServerVariable[] = "DODU_UPDATE_SERVER";

struct UpdateServer {
  std::string host;
  int port = 80;
};
// The server of "host[:port]"; nullopt for an empty text or a bad port.
std::optional<UpdateServer> ParseUpdateServer(std::string_view text);

// The request bytes for `host`.
std::string UpdateRequest(const std::string& host);

struct SelicEntry {
  core::YearMonth month;
  core::Decimal rate;
};
struct VersionRecord {
  std::string version;     // trimmed
  std::string build_date;  // "dd/mm/yy"
  long size = 0;           // installer bytes; 0 when the field is not a number
  std::string sha256;      // lower-case hexadecimal; empty when the reply has none
};
// The twelve entries after "SELIC"; nullopt without the marker, with the reply
// cut short, or when any entry is not a valid month and a number.
std::optional<std::vector<SelicEntry>> ParseSelic(std::string_view reply);
// The entries that cannot be true rates, one text each (UTF-8): a rate above
// 5 % a month or below zero, a month after `current`.
std::vector<std::string> ImplausibleSelic(const std::vector<SelicEntry>& entries,
                                          const core::YearMonth& current);
// The version record after "KEVA20"; nullopt without the marker.
std::optional<VersionRecord> ParseVersion(std::string_view reply);

// Merges the rates into table 51 (area 51; opened and closed again when it is
// not open): an equal rate is left alone, a different one replaced, a new
// month appended, each under its own record lock (2 seconds). A month whose
// lock is refused is skipped and named in an error box. Answers how many
// records were written.
Result<int> MergeSelic(store::OpenerContext& ctx, store::WorkAreas& areas, Operator& op,
                       const std::vector<SelicEntry>& entries);

struct UpdateSettings {
  std::optional<UpdateServer> server;  // nullopt: no server configured
  int connect_ms = 5000;
  int reply_ms = 5000;
  std::string versao;                  // VERSAO
  std::string cultimaver = "22/07/21"; // CULTIMAVER
  std::string ver_atual = "S";         // VER_ATUAL
  std::string dirinst;                 // native: where "veskbase.txt" and "instal" are
  // Writes VER_ATUAL to the installation's defaults (table 43).
  std::function<void(const std::string&)> store_ver_atual;
  // The download of a newer build (BAIXARQ): true when the installer was saved.
  std::function<bool(const VersionRecord& version)> download;
};

enum class UpdateMode { kSilent = 0, kFromMenu = 1 };

struct UpdateReport {
  bool reached = false;     // a reply came
  int selic_written = 0;
  std::optional<VersionRecord> version;
  bool downloaded = false;
  std::string ver_atual;    // VER_ATUAL after the check
};

// INTER(how). Without a configured server the silent check does nothing and
// the menu's check shows the box of an unreachable server.
UpdateReport UpdateCheck(store::OpenerContext& ctx, store::WorkAreas& areas, Operator& op,
                         const UpdateSettings& settings, UpdateMode mode);

}  // namespace dodu::services

#endif  // DODU_SERVICES_UPDATE_CHECK_H_
