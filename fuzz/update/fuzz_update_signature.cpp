// Any bytes as a downloaded signature file: the check must not crash, and nothing it accepts
// may be for another file, another version or a negative size, whatever the bytes say.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/update_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vn::MinisignKey key = [] {
    if (sodium_init() < 0) std::abort();
    unsigned char seed[crypto_sign_SEEDBYTES] = {7};
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed);
    return vn::MinisignKey{"\x01\x02\x03\x04\x05\x06\x07\x08",
                           std::string(reinterpret_cast<const char*>(pk), sizeof pk)};
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto signature = vn::check_update_signature(text, key, "vornetic", "2.0.0.1");
  if (signature && (signature->size < 0 || signature->file_signature.size() != 64)) std::abort();
  // A version that is not newer is refused before anything is believed.
  if (vn::check_update_signature(text, key, "vornetic", "1.2.0.0")) std::abort();
  return 0;
}
