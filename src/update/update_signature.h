// minisign signatures of update files, checked with libsodium alone. Qt-free.
//
// The publisher signs every released file with `minisign -S` (the prehashed "ED" form: Ed25519
// over the file's BLAKE2b-512) and a trusted comment that binds the file to one release:
//   program:vornetic version:<offered version> file:<file name> size:<bytes>
// A signature vouches for a file only under the name, the version and the exact size its
// comment gives, so a signed file cannot be replayed under another name or for another release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vn {

// The program name that every trusted comment begins with.
inline constexpr const char* kUpdateProgramName = "vornetic";

// A signature file is never read beyond this: ours hold four short lines.
inline constexpr std::size_t kMaxSignatureBytes = 4096;

// The publisher's key as minisign prints it on the second line of its ".pub" file.
struct MinisignKey {
  std::string id;   // 8 bytes
  std::string key;  // the Ed25519 public key, 32 bytes
  bool usable() const { return id.size() == 8 && key.size() == 32; }
};

// The key from its base64 line (blanks around it allowed); nothing for any other text.
std::optional<MinisignKey> decode_minisign_key(std::string_view text);

// The trusted comment of a release file.
std::string update_trusted_comment(std::string_view version, std::string_view name,
                                   std::int64_t size);

struct UpdateSignature {
  std::string file_signature;  // Ed25519 over the file's BLAKE2b-512, 64 bytes
  std::int64_t size = 0;       // the file's exact size, from the trusted comment
};

// Parses a signature file's text and checks everything but the file itself: the prehashed
// form, the key id, the global signature over the file signature and the trusted comment, a
// comment that names exactly this file and this version, and a version newer than the
// program's own.
std::optional<UpdateSignature> check_update_signature(std::string_view text, const MinisignKey& key,
                                                      std::string_view name,
                                                      std::string_view version);

// The same for a signature file on disk, read up to kMaxSignatureBytes.
std::optional<UpdateSignature> read_update_signature(const std::string& path,
                                                     const MinisignKey& key, std::string_view name,
                                                     std::string_view version);

// True when the file has exactly the signed size and its BLAKE2b-512, hashed as it is read in
// blocks, carries the signature.
bool verify_signed_file(const std::string& path, const UpdateSignature& signature,
                        const MinisignKey& key);

}  // namespace vn
