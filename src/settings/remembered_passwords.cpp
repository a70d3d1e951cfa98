/*
 * Stores database passwords in the settings file enciphered with libsodium's secretbox, and reads
 * them back. Writing gets the key, creating it if needed, then enciphers with a new nonce and
 * writes prefix and base64 text; reading checks the prefix, loads the key and reverses this. The
 * key lives in its own file and is loaded again for each operation, in a holder that wipes it
 * afterwards. One mutex covers the key folder setting and the load-or-create sequence.
 */
#include "settings/remembered_passwords.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"
#include "settings/settings_file.h"

namespace vn {
namespace {

constexpr std::string_view kPrefix = "vnk1:";
constexpr const char* kKeyFileName = "password.key";

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Guards key_folder_override and serialises get_key between threads of this process. Other
// processes are not held off by it; create_key copes with them through link.
std::mutex key_mutex;
std::string key_folder_override;

// Wipes the key when it goes out of scope.
struct KeyHolder {
  Key key{};
  ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

// sodium_init returns 1 when the library was already initialised, so only a negative result is a
// failure. It has to succeed before random bytes or ciphers are used.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string key_folder() {
  if (!key_folder_override.empty()) return key_folder_override;
  // The password database, not $HOME: the key must not follow a changed environment.
  const passwd* user = getpwuid(getuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') return {};
  return std::string(user->pw_dir) + "/.config/vornetic";
}

// Creates the folder and any missing parent, each private to the user.
bool make_folders(const std::string& folder) {
  // "/home/u/.config" is tried as "/home", "/home/u" and then the whole path. The search starts at
  // 1 so that the leading "/" does not yield an empty part. Folders that already exist keep their
  // permissions.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the last step confirms
  // that a folder is there.
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only kMissing lets get_key create a key. An unusable file is left in place, since replacing it
// would make the passwords enciphered with it unreadable.
enum class KeyState { kLoaded, kMissing, kUnusable };

// Loads the key only from a regular file of the right size that the user owns and nobody else
// can read or write.
KeyState load_key(const std::string& path, Key& key) {
  // A link at this path fails to open with ELOOP and so counts as unusable, not missing. The
  // checks below use the open descriptor, so they describe the very file that is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? KeyState::kMissing : KeyState::kUnusable;
  struct stat info {};
  KeyState state = KeyState::kUnusable;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
      (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(key.size())) {
    std::size_t got = 0;
    while (got < key.size()) {
      const ssize_t count = read(fd, key.data() + got, key.size() - got);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      got += static_cast<std::size_t>(count);
    }
    if (got == key.size()) state = KeyState::kLoaded;
  }
  close(fd);
  return state;
}

// Writes a fresh key under a temporary name and links it into place, so no other process ever
// sees a half-written key and a key that appeared meanwhile is kept.
bool create_key(const std::string& folder, const std::string& path) {
  // The process number separates processes and the counter separates calls within one, so two
  // creators do not share a temporary name.
  static std::atomic<unsigned> counter{0};
  const std::string temporary = folder + "/." + kKeyFileName + "." + std::to_string(getpid()) +
                                "." + std::to_string(counter.fetch_add(1));
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  KeyHolder fresh;
  randombytes_buf(fresh.key.data(), fresh.key.size());
  bool ok = fchmod(fd, 0600) == 0 &&
            write(fd, fresh.key.data(), fresh.key.size()) == static_cast<ssize_t>(fresh.key.size());
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  // link, unlike rename, does not replace an existing file. EEXIST therefore means another process
  // was first, and its key stands.
  if (ok && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  unlink(temporary.c_str());
  return ok;
}

// The user's key; created when asked and missing. Nothing when it is unusable.
bool get_key(bool create, Key& key) {
  if (!sodium_ready()) return false;
  std::lock_guard lock(key_mutex);
  const std::string folder = key_folder();
  if (folder.empty()) return false;
  const std::string path = folder + "/" + kKeyFileName;
  KeyState state = load_key(path, key);
  if (state == KeyState::kMissing && create && make_folders(folder) && create_key(folder, path)) {
    // Loaded from the file and not taken from create_key, because the key now in place may be the
    // one another process made.
    state = load_key(path, key);
  }
  return state == KeyState::kLoaded;
}

std::string encipher(const std::string& password, const Key& key) {
  // The box is laid out as nonce, authentication tag and ciphertext. An 8-character password takes
  // 24 + 16 + 8 = 48 bytes, which become 64 base64 characters.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 password.size());
  unsigned char* nonce = box.data();
  // Each call draws a new nonce, since secretbox must not reuse one under the same key. The same
  // password therefore gives a different text each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                        nonce, key.data());
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminator
  return std::string(kPrefix) + text;
}

std::optional<std::string> decipher(std::string_view encoded, const Key& key) {
  if (encoded.empty()) return std::nullopt;  // nothing after the prefix
  std::vector<unsigned char> box(encoded.size());
  std::size_t length = 0;
  // With no end pointer given, characters left over after the base64 text make the decoding fail.
  // The length test must come before the subtractions below, which would wrap around on a shorter
  // box; exactly 40 bytes is allowed and holds an empty password.
  if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  const unsigned char* nonce = box.data();
  const unsigned char* cipher = box.data() + crypto_secretbox_NONCEBYTES;
  const std::size_t cipher_length = length - crypto_secretbox_NONCEBYTES;
  std::string password(cipher_length - crypto_secretbox_MACBYTES, '\0');
  // This also verifies the tag, so an altered value or another key ends here and not in a garbled
  // password.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()), cipher,
                                 cipher_length, nonce, key.data()) != 0) {
    return std::nullopt;
  }
  return password;
}

}  // namespace

std::string read_remembered_password(const std::string& settings_path,
                                     const std::string& base_name) {
  const std::string value = ini_read(settings_path, kSectionKmima, base_name);
  if (!std::string_view(value).starts_with(kPrefix)) return value;
  KeyHolder holder;
  // Reading does not create a key: a new one could not open a value enciphered earlier.
  if (!get_key(false, holder.key)) return {};
  return decipher(std::string_view(value).substr(kPrefix.size()), holder.key).value_or("");
}

bool write_remembered_password(const std::string& settings_path, const std::string& base_name,
                               const std::string& password) {
  // Handled before the key is fetched, so a password can be forgotten even when the key is
  // unusable, and forgetting creates no key file.
  if (password.empty()) return ini_write(settings_path, kSectionKmima, base_name, "");
  KeyHolder holder;
  if (!get_key(true, holder.key)) {
    // Never the password in the clear: forget it instead.
    ini_write(settings_path, kSectionKmima, base_name, "");
    return false;
  }
  return ini_write(settings_path, kSectionKmima, base_name, encipher(password, holder.key));
}

void set_password_key_folder(std::string folder) {
  // get_key reads the override under the same mutex, so a change takes effect between two key
  // operations and not during one.
  std::lock_guard lock(key_mutex);
  key_folder_override = std::move(folder);
}

}  // namespace vn
