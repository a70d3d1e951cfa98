/*
 * Fetches a page over HTTP or HTTPS into a string, blocking the caller until the transfer ends.
 * Any curl failure gives an empty string, the same result as an empty page.
 */
#include "platform/net/http_get.h"

#include <cstddef>

#include "platform/net/curl_setup.h"

namespace vn {
namespace {

// 4 * 1048576 = 4194304 bytes; a body of exactly this size still passes.
constexpr std::size_t kMaxPageBytes = 4u << 20;

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const std::size_t bytes = size * count;
  if (body->size() + bytes > kMaxPageBytes) return 0;  // aborts the transfer
  body->append(data, bytes);
  return bytes;
}

}  // namespace

std::string http_get(const std::string& url) {
  net_detail::CurlHandle curl;
  if (!curl) return {};
  CURL* h = curl.get();
  std::string body;
  net_detail::CurlHeaders headers;
  headers.add("Cache-Control: no-cache");
  headers.add("Pragma: no-cache");
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
  // Curl keeps only the pointer to this list, so headers must live until the transfer is over.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  // A body cut short by an error or the size limit is dropped, not returned in part.
  if (curl_easy_perform(h) != CURLE_OK) return {};
  return body;
}

}  // namespace vn
