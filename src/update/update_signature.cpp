#include "update/update_signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "session/program_version.h"
#include "update/update_info.h"

namespace vn {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Exactly `bytes` bytes from standard base64 with its padding; nothing otherwise.
std::optional<std::string> from_base64(std::string_view text, std::size_t bytes) {
  if (text.size() != sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_ORIGINAL) - 1)
    return std::nullopt;
  std::string out(bytes, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != bytes || end != text.data() + text.size())
    return std::nullopt;
  return out;
}

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool ed25519_verify(std::string_view signature, std::string_view message, const MinisignKey& key) {
  return signature.size() == crypto_sign_BYTES &&
         crypto_sign_verify_detached(bytes_of(signature), bytes_of(message), message.size(),
                                     bytes_of(key.key)) == 0;
}

// The lines of a signature file: a lone CR before each line end is dropped, as minisign does.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The size a comment gives after its fixed part: plain decimal digits, no leading zero.
std::optional<std::int64_t> decimal_size(std::string_view digits) {
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits.front() == '0'))
    return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The trusted comment up to its size.
std::string trusted_comment_prefix(std::string_view version, std::string_view name) {
  std::string comment = "program:";
  comment += kUpdateProgramName;
  comment += " version:";
  comment += version;
  comment += " file:";
  comment += name;
  comment += " size:";
  return comment;
}

class FileReader {
 public:
  explicit FileReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
  ~FileReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool open() const { return fd_ >= 0; }
  // Bytes read into buffer; 0 at the end, -1 on an error.
  ssize_t read(unsigned char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::optional<MinisignKey> decode_minisign_key(std::string_view text) {
  const std::optional<std::string> raw = from_base64(trimmed(text), 2 + kKeyIdBytes + 32);
  if (!raw || raw->compare(0, 2, "Ed") != 0) return std::nullopt;
  return MinisignKey{raw->substr(2, kKeyIdBytes), raw->substr(2 + kKeyIdBytes)};
}

std::string update_trusted_comment(std::string_view version, std::string_view name,
                                   std::int64_t size) {
  return trusted_comment_prefix(version, name) + std::to_string(size);
}

std::optional<UpdateSignature> check_update_signature(std::string_view text, const MinisignKey& key,
                                                      std::string_view name,
                                                      std::string_view version) {
  if (!key.usable() || sodium_init() < 0 || text.size() > kMaxSignatureBytes) return std::nullopt;
  if (!is_newer_version(version, kProgramVersion)) return std::nullopt;
  const std::vector<std::string_view> lines = lines_of(text);
  if (lines.size() < 4 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
    return std::nullopt;
  for (std::size_t i = 4; i < lines.size(); ++i)
    if (!lines[i].empty()) return std::nullopt;
  // "ED": the prehashed form. The legacy "Ed" form signs the whole file and is refused.
  const auto signature = from_base64(lines[1], 2 + kKeyIdBytes + crypto_sign_BYTES);
  if (!signature || signature->compare(0, 2, "ED") != 0 ||
      signature->compare(2, kKeyIdBytes, key.id) != 0)
    return std::nullopt;
  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  const auto global = from_base64(lines[3], crypto_sign_BYTES);
  const std::string file_signature = signature->substr(2 + kKeyIdBytes);
  if (!global || !ed25519_verify(*global, file_signature + std::string(comment), key))
    return std::nullopt;
  const std::string prefix = trusted_comment_prefix(version, name);
  if (comment.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::optional<std::int64_t> size = decimal_size(comment.substr(prefix.size()));
  if (!size) return std::nullopt;
  return UpdateSignature{file_signature, *size};
}

std::optional<UpdateSignature> read_update_signature(const std::string& path,
                                                     const MinisignKey& key, std::string_view name,
                                                     std::string_view version) {
  FileReader in(path);
  if (!in.open()) return std::nullopt;
  // One byte past the limit tells a file that is too long.
  std::array<unsigned char, kMaxSignatureBytes + 1> buffer{};
  std::size_t have = 0;
  while (have < buffer.size()) {
    const ssize_t n = in.read(buffer.data() + have, buffer.size() - have);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return check_update_signature(
      std::string_view(reinterpret_cast<const char*>(buffer.data()), have), key, name, version);
}

bool verify_signed_file(const std::string& path, const UpdateSignature& signature,
                        const MinisignKey& key) {
  if (!key.usable() || sodium_init() < 0) return false;
  FileReader in(path);
  if (!in.open()) return false;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::array<unsigned char, 64 * 1024> block{};
  std::int64_t total = 0;
  for (;;) {
    const ssize_t n = in.read(block.data(), block.size());
    if (n < 0) return false;
    if (n == 0) break;
    total += n;
    if (total > signature.size) return false;
    crypto_generichash_update(&state, block.data(), static_cast<std::size_t>(n));
  }
  if (total != signature.size) return false;
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return ed25519_verify(signature.file_signature,
                        std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()),
                        key);
}

}  // namespace vn
