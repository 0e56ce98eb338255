// A plain TCP exchange with a time limit on every step: connect, send one
// request, read the reply until the server closes the connection or enough
// bytes have come. For the update check, which speaks HTTP by hand.
#ifndef DODU_PLATFORM_TCP_CLIENT_H_
#define DODU_PLATFORM_TCP_CLIENT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace dodu::platform {

struct TcpLimits {
  int connect_ms = 5000;   // the name lookup is not limited beyond the resolver's own
  int reply_ms = 5000;     // the whole reply, from the end of the request
  size_t max_bytes = 8000;
};

// Connects to `host` (a name or an address) on `port`, sends `request` and
// returns what came back: everything up to the server's close or `max_bytes`.
// A reply cut short by the time limit is returned when some of it came.
//   kNotFound  the host name is unknown
//   kIoError   refused, unreachable, timed out before any reply, or a send failed
Result<std::string> TcpExchange(const std::string& host, int port, std::string_view request,
                                const TcpLimits& limits = {});

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_TCP_CLIENT_H_
