// The parameters of one download and the engine object that runs it, as the program's global
// state holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vn {

// Parameters of the next download, with the download component's defaults.
struct DownloadTask {
  int flags = 1;
  std::string url;
  std::string target_file;
  std::string ftp_user = "anonymous";
  std::string ftp_password = "guest@vornetic.cn";  // 17 characters, an e-mail form
  int connections = 1;
  int speed_limit = 0;
  int connect_timeout_ms = 20000;
  int send_timeout_ms = 20000;
  int receive_timeout_ms = 20000;
  int stop_wait_ms = 1000;
  int receive_block = 20480;
  int send_block = 1024;
  int retries = 0;
  std::function<void(int, std::int64_t)> notify;
  std::string referer;
  int follow_redirects = 1;
  std::string binary_extensions = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
  std::string proxy;
  std::string user_agent;
  // The most a download may bring; -1: no bound. A bounded download also needs the room on
  // its folder's disk before it starts.
  std::int64_t max_bytes = -1;
};

// The download engine object; it stops its task when stopped or destroyed.
class DownloadObject {
 public:
  virtual ~DownloadObject() = default;
  virtual void stop() = 0;
};

}  // namespace vn
