// The libcurl set-up the services share: a handle made the one way every
// transfer here wants it (no signals, a time limit on the connection and on
// the whole transfer), the HTTP options on top of it (redirects followed, an
// HTTP error status counted as a failure, the program's user agent), and a
// GET whose body is kept in memory for the short replies of a web service.
#ifndef DODU_SERVICES_INTERNAL_HTTP_GET_H_
#define DODU_SERVICES_INTERNAL_HTTP_GET_H_

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

namespace dodu::services::internal {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct HttpLimits {
  long connect_ms = 10000;  // to open the connection
  long total_ms = 120000;   // the whole transfer, connection included
};

// A handle for `url` with what every transfer here wants whatever its
// protocol (libcurl set up once, no signals, the two time limits); null when
// libcurl could not be set up. The mail client starts from it.
CurlHandle NewTransferHandle(const std::string& url, const HttpLimits& limits);

// NewTransferHandle with the HTTP options besides (redirects followed, an
// HTTP error status counted as a failure, the program's user agent).
CurlHandle NewHandle(const std::string& url, const HttpLimits& limits);

struct HttpText {
  bool ok = false;
  std::string error;  // the client's text of the failure (ASCII); empty when ok
  std::string body;   // as it came, at most `max_bytes`
};

// GET `url` into memory. A body longer than `max_bytes` stops the transfer
// and fails with the client's text for it: a web service's answer that large
// is not one.
HttpText HttpGetText(const std::string& url, const HttpLimits& limits, size_t max_bytes);

}  // namespace dodu::services::internal

#endif  // DODU_SERVICES_INTERNAL_HTTP_GET_H_
