/*
 * Builds libcurl easy handles in two layers, the protocol-neutral one and the HTTP one on top of
 * it, and runs a GET whose body AppendBody gathers into a string until a size cap is passed.
 */
#include "services/internal/http_get.h"

namespace dodu::services::internal {
namespace {

struct TextSink {
  std::string* body;
  size_t max_bytes;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  TextSink& sink = *static_cast<TextSink*>(user);
  const size_t n = size * count;
  // Answering a count other than n makes libcurl abort with a write error: with max_bytes 1000,
  // 900 bytes kept and a 200-byte chunk, 1100 passes the cap, so the body keeps its 900 bytes and
  // ok stays false.
  if (sink.body->size() + n > sink.max_bytes) return 0;  // stops the transfer
  sink.body->append(data, n);
  return n;
}

}  // namespace

CurlHandle NewTransferHandle(const std::string& url, const HttpLimits& limits) {
  // A function-local static, so the global set-up runs once; a failure is kept and every later
  // call answers null.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return nullptr;
  CurlHandle h(curl_easy_init());
  if (!h) return nullptr;
  curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, limits.total_ms);
  return h;
}

CurlHandle NewHandle(const std::string& url, const HttpLimits& limits) {
  CurlHandle h = NewTransferHandle(url, limits);
  if (!h) return nullptr;
  curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h.get(), CURLOPT_USERAGENT, "Programa DODU2020");
  return h;
}

HttpText HttpGetText(const std::string& url, const HttpLimits& limits, size_t max_bytes) {
  HttpText out;
  CurlHandle h = NewHandle(url, limits);
  if (!h) {
    out.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return out;
  }
  TextSink sink{&out.body, max_bytes};
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &sink);
  const CURLcode rc = curl_easy_perform(h.get());
  if (rc != CURLE_OK) {
    out.error = curl_easy_strerror(rc);
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace dodu::services::internal
