#include "platform/net/curl_setup.h"

#include <mutex>

namespace vn::net_detail {

void ensure_curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHandle::CurlHandle() {
  ensure_curl_ready();
  handle_ = curl_easy_init();
  // Time-outs must not raise signals in a threaded program.
  if (handle_) curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
}

CurlHandle::~CurlHandle() {
  if (handle_) curl_easy_cleanup(handle_);
}

}  // namespace vn::net_detail
