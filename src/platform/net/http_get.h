// Reading a page over HTTP. Qt-free.
#pragma once

#include <string>

namespace vn {

// The body of an HTTP GET of url, fresh from the server (no cached copy), whatever the HTTP
// status; empty on any failure (no connection, time-out, a body over 4 MiB, not http/https).
// Redirects within http and https are followed.
std::string http_get(const std::string& url);

}  // namespace vn
