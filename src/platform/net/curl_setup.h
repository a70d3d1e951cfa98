// What every transfer of this layer shares.
#pragma once

#include <curl/curl.h>

namespace vn::net_detail {

// curl_global_init once per process, before the first handle.
void ensure_curl_ready();

// A curl handle freed with its scope.
class CurlHandle {
 public:
  CurlHandle();
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  CURL* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  CURL* handle_ = nullptr;
};

// A header list freed with its scope.
class CurlHeaders {
 public:
  ~CurlHeaders() { curl_slist_free_all(list_); }
  void add(const char* header) { list_ = curl_slist_append(list_, header); }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace vn::net_detail
