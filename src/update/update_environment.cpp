/*
 * Keeps the process-wide record of where updates go and which key signs them, and checks files
 * against a key. The record is stored whole and handed out as a copy, both under one mutex, so a
 * download thread cannot see it half-written. Key text is decoded when the record is built;
 * verification works on raw bytes.
 */
#include "update/update_environment.h"

#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/profile/profile.h"
#include "settings/program_config.h"

namespace vn {
namespace {

std::mutex environment_mutex;
UpdateEnvironment the_environment;

// Drops bytes of 32 or less at both ends, such as spaces, tabs and a carriage return. The casts
// matter where char is signed: UTF-8 bytes would compare as negative and be cut off.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

bool read_whole_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string decode_public_key(std::string_view text) {
  text = trimmed(text);
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  std::size_t length = 0;
  const std::string copy(text);
  // Hex is tried only at exactly 64 characters. The base64 of 32 bytes has 44 characters with
  // padding and 43 without, so the two forms cannot be confused.
  if (copy.size() == 2 * sizeof key &&
      sodium_hex2bin(key, sizeof key, copy.data(), copy.size(), nullptr, &length, nullptr) == 0 &&
      length == sizeof key)
    return std::string(reinterpret_cast<const char*>(key), sizeof key);
  for (const int variant :
       {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING}) {
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at the first foreign character and still succeeds,
    // so end must be compared with the end of the text to refuse trailing characters.
    if (sodium_base642bin(key, sizeof key, copy.data(), copy.size(), nullptr, &length, &end,
                          variant) == 0 &&
        length == sizeof key && end == copy.data() + copy.size())
      return std::string(reinterpret_cast<const char*>(key), sizeof key);
  }
  return {};
}

std::string read_update_public_key(const std::string& program_folder) {
  const std::string path = program_folder + "/" + kProgramConfigFileName;
  return decode_public_key(ini_read(path, "config", kUpdatePublicKeySetting));
}

UpdateEnvironment current_update_environment(const std::string& program_folder) {
  UpdateEnvironment environment;
  environment.program_folder = program_folder;
  std::error_code ec;
  // With an error code passed, a failed read gives an empty path instead of an exception.
  environment.program_file = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  environment.public_key = read_update_public_key(program_folder);
  environment.process_id = static_cast<long>(::getpid());
  return environment;
}

void set_update_environment(const UpdateEnvironment& environment) {
  std::lock_guard lock(environment_mutex);
  the_environment = environment;
}

UpdateEnvironment update_environment() {
  std::lock_guard lock(environment_mutex);
  return the_environment;
}

bool verify_update_file(const std::string& file, const std::string& signature_file,
                        const std::string& public_key) {
  // The length is checked because the verify call takes a bare pointer and reads 32 bytes from it.
  // sodium_init returns 1 when already initialised, so only a negative value is a failure.
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0) return false;
  std::string signature, data;
  if (!read_whole_file(signature_file, signature) || signature.size() != crypto_sign_BYTES)
    return false;
  if (!read_whole_file(file, data)) return false;
  return crypto_sign_verify_detached(
             reinterpret_cast<const unsigned char*>(signature.data()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
             reinterpret_cast<const unsigned char*>(public_key.data())) == 0;
}

}  // namespace vn
