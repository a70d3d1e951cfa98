// A small HTTP/1.1 server on 127.0.0.1 for the update and network tests: fixed answers per
// request target, any status, and answers held half-sent until released.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vn::test_support {

struct TestResponse {
  int status = 200;
  std::string body;
  std::string extra_headers;   // whole lines, each ending in "\r\n"
  bool hold = false;           // send half of the body, the rest after release()
  std::string body_file = {};  // when set, the body is this file, sent in blocks
  bool endless = false;        // no length: bytes without end until the client goes
};

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string base_url() const;
  // The answer to a request target (path with query, %XX escapes decoded); others get 404.
  void set(const std::string& target, TestResponse response);
  // Targets requested so far, in order, and the head of each request.
  std::vector<std::string> targets() const;
  std::vector<std::string> heads() const;
  void release();

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  bool stopping_ = false;
  std::map<std::string, TestResponse> responses_;
  std::vector<std::string> targets_;
  std::vector<std::string> heads_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

}  // namespace vn::test_support
