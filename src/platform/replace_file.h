// Replacing a whole file without waiting for the disk: for files written in
// great numbers that the operator can simply write again (exports), where a
// sync per file would cost more than the file itself.
#ifndef DODU_PLATFORM_REPLACE_FILE_H_
#define DODU_PLATFORM_REPLACE_FILE_H_

#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::platform {

// WriteFileAtomic without the syncs: a reader, or a process killed at any
// point, still sees the old file or the new one whole, and a failure leaves
// no temporary behind; only a power cut may leave the new file short.
Status WriteFileReplacing(Env& env, const std::string& path, std::string_view data);

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_REPLACE_FILE_H_
