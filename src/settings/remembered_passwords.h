// The database passwords remembered in section "kmima" of the settings file, one key per database
// base name. Qt-free.
//
// A password is stored enciphered ("vnk1:" + base64 of nonce and secretbox ciphertext) with a key
// kept outside the settings file, in the user's configuration folder (~/.config/vornetic/, found
// from the password database, not from the environment). A value without the prefix is a plain
// password written by an older program and is read as it stands.
#pragma once

#include <string>

namespace vn {

// The remembered password of the database, or an empty text when none is remembered, the value
// cannot be deciphered (altered, written with another user's key, bad base64), or the key file is
// unusable (readable by group or others, not owned by the user, not a key).
std::string read_remembered_password(const std::string& settings_path,
                                     const std::string& base_name);

// Remembers the password (an empty one writes an empty value, so none is remembered). The key is
// created on first use. When no usable key can be had, an empty value is written instead, so the
// password never reaches the file in the clear, and the result is false; false also when the
// settings file cannot be written.
bool write_remembered_password(const std::string& settings_path, const std::string& base_name,
                               const std::string& password);

// The folder of the key file; an empty text goes back to the user's configuration folder. For
// tests.
void set_password_key_folder(std::string folder);

}  // namespace vn
