/*
 * Keeps an identity file "PASTA" + year + ".ID" in a folder: a fixed first line, an "ID" line with
 * a 32-digit lowercase hex identifier and, once the folder has been stamped as a copy, a "COPIA"
 * line with the copy count and the moment it was made. StampNewCopy reads the present identity, or
 * makes a new identifier when there is none, raises the count, writes the file and hands back both
 * states. PutBackIdentity takes such a stamp and undoes it, restoring the earlier file or removing
 * the file when there was none. Reading treats any unreadable, oversized or malformed file as no
 * identity.
 */
#include "services/internal/folder_identity.h"

#include <cstdio>
#include <random>

#include "platform/paths.h"

namespace dodu::services {
namespace {

constexpr char kFirstLine[] = "DODU2020 PASTA";

// Four random 32-bit values, each printed as eight lowercase hex digits, give the 32 characters
// that Hex32 accepts.
std::string NewId() {
  std::random_device rd;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(rd()));
    id += part;
  }
  return id;
}

// Day first, "dd/mm/yyyy hh:mm:ss": this text follows the count on the COPIA line.
std::string Moment(const platform::CivilTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  return buf;
}

bool Hex32(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string IdentityFileName(const std::string& year) { return "PASTA" + year + ".ID"; }

// A copy count of 0 writes no COPIA line, so a fresh identity is two lines, each ending in CR LF.
std::string EncodeIdentity(const FolderIdentity& identity) {
  std::string out = std::string(kFirstLine) + "\r\nID " + identity.id + "\r\n";
  if (identity.copy > 0) out += "COPIA " + std::to_string(identity.copy) + " " + identity.made + "\r\n";
  return out;
}

// Lines are split on LF and one trailing CR is dropped, so LF and CR LF files both decode. A
// missing or empty third line leaves copy and made as FolderIdentity starts them. Otherwise the
// line must read "COPIA n rest" with n above 0: for "COPIA 3 X", n is 3, %n records 8 and made is
// "X".
std::optional<FolderIdentity> DecodeIdentity(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    std::string line(text.substr(at, nl - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = nl + 1;
  }
  if (lines.size() < 2 || lines[0] != kFirstLine || lines[1].rfind("ID ", 0) != 0) {
    return std::nullopt;
  }
  FolderIdentity id;
  id.id = lines[1].substr(3);
  if (!Hex32(id.id)) return std::nullopt;
  if (lines.size() >= 3 && !lines[2].empty()) {
    int n = 0, used = 0;
    if (std::sscanf(lines[2].c_str(), "COPIA %d %n", &n, &used) != 1 || n <= 0 || used == 0) {
      return std::nullopt;
    }
    id.copy = n;
    id.made = lines[2].substr(static_cast<size_t>(used));
  }
  return id;
}

std::optional<FolderIdentity> ReadIdentity(platform::Env& env, const std::string& folder,
                                           const std::string& year) {
  Result<std::string> path =
      platform::ResolveExisting(env, platform::JoinPath(folder, IdentityFileName(year)));
  if (!path.ok()) return std::nullopt;
  Result<std::string> text = platform::ReadWholeFile(env, *path);
  // A failed read, or a file above 4096 bytes, counts as no identity, the same as a missing or
  // malformed file.
  if (!text.ok() || text->size() > 4096) return std::nullopt;
  return DecodeIdentity(*text);
}

Status WriteIdentity(platform::Env& env, const std::string& folder, const std::string& year,
                     const FolderIdentity& identity) {
  // Writes over the spelling the folder already has for the name, in whatever case, or else under
  // the plain name. The atomic write replaces the file whole.
  const std::string path = platform::JoinPath(folder, IdentityFileName(year));
  Result<std::string> on_disk = platform::ResolveExisting(env, path);
  return platform::WriteFileAtomic(env, on_disk.ok() ? *on_disk : path, EncodeIdentity(identity));
}

Result<CopyStamp> StampNewCopy(platform::Env& env, const std::string& folder,
                               const std::string& year) {
  CopyStamp stamp;
  // before keeps the identity that was found, or none, so that PutBackIdentity can undo the stamp.
  // With no identity, a new identifier starts at count 0, so the first copy is 1; an existing
  // count of 2 becomes 3.
  stamp.before = ReadIdentity(env, folder, year);
  stamp.copy = stamp.before.value_or(FolderIdentity{NewId(), 0, ""});
  stamp.copy.copy += 1;
  stamp.copy.made = Moment(env.clock().Now());
  // If the write fails, its error passes through and no stamp is returned.
  DODU_RETURN_IF_ERROR(WriteIdentity(env, folder, year, stamp.copy));
  return stamp;
}

// Errors here are ignored. With an earlier identity, that identity is written back; with none, the
// file the stamp created is removed.
void PutBackIdentity(platform::Env& env, const std::string& folder, const std::string& year,
                     const CopyStamp& stamp) {
  if (stamp.before) {
    (void)WriteIdentity(env, folder, year, *stamp.before);
  } else if (Result<std::string> path = platform::ResolveExisting(
                 env, platform::JoinPath(folder, IdentityFileName(year)));
             path.ok()) {
    (void)env.Remove(*path);
  }
}

}  // namespace dodu::services
