#include "support/http_test_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vn::test_support {
namespace {

int bound_socket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool send_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Targets are matched as servers read them: with %XX escapes decoded.
std::string decoded(const std::string& target) {
  std::string out;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() &&
        std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
      out += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += target[i];
    }
  }
  return out;
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listen_fd_ = bound_socket(port_);
  ::listen(listen_fd_, 16);
  acceptor_ = std::thread(&TestHttpServer::accept_loop, this);
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    released_ = true;
  }
  released_cv_.notify_all();
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
  for (std::thread& t : connections_) t.join();
}

std::string TestHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestHttpServer::set(const std::string& target, TestResponse response) {
  std::lock_guard lock(mutex_);
  responses_[target] = std::move(response);
}

std::vector<std::string> TestHttpServer::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

std::vector<std::string> TestHttpServer::heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void TestHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  released_cv_.notify_all();
}

void TestHttpServer::accept_loop() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.emplace_back(&TestHttpServer::serve, this, fd);
  }
}

void TestHttpServer::serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    head.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t first_blank = head.find(' ');
  const std::size_t second_blank = head.find(' ', first_blank + 1);
  const std::string target = decoded(head.substr(first_blank + 1, second_blank - first_blank - 1));
  TestResponse response;
  response.status = 404;
  response.body = "not here";
  {
    std::lock_guard lock(mutex_);
    targets_.push_back(target);
    heads_.push_back(head);
    if (auto it = responses_.find(target); it != responses_.end()) response = it->second;
  }
  std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Answer\r\n";
  if (!response.body_file.empty()) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(response.body_file, ec);
    reply += "Content-Length: " + std::to_string(ec ? 0 : size) + "\r\n";
  } else if (!response.endless) {
    reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  reply += response.extra_headers;
  reply += "Connection: close\r\n\r\n";
  if (response.endless) {
    // Until the client gives up, or the server stops.
    const std::string block(64 * 1024, 'e');
    bool sent = send_all(fd, reply);
    while (sent) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      sent = send_all(fd, block);
    }
  } else if (!response.body_file.empty()) {
    std::ifstream in(response.body_file, std::ios::binary);
    bool sent = send_all(fd, reply);
    std::string block(64 * 1024, '\0');
    while (sent && in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      sent =
          in.gcount() == 0 || send_all(fd, block.substr(0, static_cast<std::size_t>(in.gcount())));
    }
  } else if (!response.hold) {
    send_all(fd, reply + response.body);
  } else {
    const std::size_t half = response.body.size() / 2;
    if (send_all(fd, reply + response.body.substr(0, half))) {
      std::unique_lock lock(mutex_);
      released_cv_.wait(lock, [this] { return released_; });
      lock.unlock();
      send_all(fd, response.body.substr(half));
    }
  }
  ::shutdown(fd, SHUT_WR);
  // Let the client read to the end before the socket goes.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  ::close(fd);
}

int closed_port() {
  int port = 0;
  const int fd = bound_socket(port);
  ::close(fd);
  return port;
}

}  // namespace vn::test_support
