// The update's publisher for the tests: a fresh Ed25519 key pair that signs update files.
#pragma once

#include <sodium.h>

#include <string>

#include "update/update_environment.h"

namespace vn::testing {

class Publisher {
 public:
  Publisher() {
    if (sodium_init() < 0) return;
    crypto_sign_keypair(public_key_, secret_key_);
  }
  // The detached signature of bytes, as the server offers it in "<name>.sig".
  std::string sign(const std::string& bytes) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), secret_key_);
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
  }
  std::string public_key() const {
    return std::string(reinterpret_cast<const char*>(public_key_), sizeof public_key_);
  }
  std::string public_key_hex() const {
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, public_key_, sizeof public_key_);
    return hex;
  }
  std::string public_key_base64() const {
    char
        text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, public_key_, sizeof public_key_,
                      sodium_base64_VARIANT_ORIGINAL);
    return text;
  }
  // An environment of a program called "vornetic" in folder, trusting this publisher.
  UpdateEnvironment environment(const std::string& folder) const {
    UpdateEnvironment e;
    e.program_folder = folder;
    e.program_file = folder + "/vornetic";
    e.public_key = public_key();
    e.process_id = 0;
    return e;
  }

 private:
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES]{};
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES]{};
};

}  // namespace vn::testing
