// The identity of a data folder, which every backup and plain copy carries so
// that a restore can tell whether a copy is of the folder it goes into, and
// whether it is older than the folder's last copy.
//
// The file "PASTA" + year + ".ID" holds three lines of text:
//   "DODU2020 PASTA"
//   "ID " + 32 hexadecimal digits, drawn once for the folder;
//   "COPIA " + n + " " + "dd/mm/yyyy hh:mm:ss": in the data folder, the number
//   and moment of its last copy; in a copy, those of that copy.
// A folder gets its identity at its first copy. A restore never writes the
// identity of a folder that has one; a folder without one (a new folder)
// takes the restored copy's.
#ifndef DODU_SERVICES_INTERNAL_FOLDER_IDENTITY_H_
#define DODU_SERVICES_INTERNAL_FOLDER_IDENTITY_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::services {

struct FolderIdentity {
  std::string id;    // 32 hexadecimal digits
  int copy = 0;      // 0: never copied
  std::string made;  // "dd/mm/yyyy hh:mm:ss" of copy `copy`; empty when never copied
  bool operator==(const FolderIdentity&) const = default;
};

// "PASTA20.ID".
std::string IdentityFileName(const std::string& year);

std::string EncodeIdentity(const FolderIdentity& identity);
// nullopt for a text that is not an identity.
std::optional<FolderIdentity> DecodeIdentity(std::string_view text);

// The identity file of `folder` (found in any case): nullopt when it has none
// or an unreadable one.
std::optional<FolderIdentity> ReadIdentity(platform::Env& env, const std::string& folder,
                                           const std::string& year);

// Writes `identity` as the identity file of `folder` (whole or not at all).
Status WriteIdentity(platform::Env& env, const std::string& folder, const std::string& year,
                     const FolderIdentity& identity);

// A new copy of `folder` is being made: its identity (drawn now when it has
// none) with the copy number one up and the clock's moment, written to the
// folder. Answers the identity the copy carries and the one the folder had
// (nullopt: none), which PutBackIdentity restores when the copy fails.
struct CopyStamp {
  FolderIdentity copy;
  std::optional<FolderIdentity> before;
};
Result<CopyStamp> StampNewCopy(platform::Env& env, const std::string& folder,
                               const std::string& year);
void PutBackIdentity(platform::Env& env, const std::string& folder, const std::string& year,
                     const CopyStamp& stamp);

}  // namespace dodu::services

#endif  // DODU_SERVICES_INTERNAL_FOLDER_IDENTITY_H_
