// Reading and writing profile (INI) files, key by key, as the Windows profile operations do.
// Qt-free.
//
// The file is GBK on disk; every text crossing this interface is UTF-8.
//
// Format as read here:
// - A line whose first non-blank character is "[" and that holds a "]" opens a section; its name is
//   the text between "[" and the last "]", blanks around it ignored. Lines before the first section
//   belong to no section and are never found.
// - A line holding "=" is a key: the name is the text before the first "=", the value the text
//   after it, both with surrounding blanks removed; a value enclosed in a pair of matching double
//   or single quotes loses them. Any other line (comments, junk) is kept but means nothing.
// - Section and key names are matched without ASCII letter case; the first matching section and
//   the first matching key in it count, as on Windows.
// - Both "\r\n" and "\n" line ends are read (a lone "\r" belongs to its line's text); new lines
//   take the file's own line end ("\r\n" for a file that has none yet).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vn {

// The longest value ini_read gives, in GBK bytes (a 10240-byte buffer with its terminator).
constexpr std::size_t kIniValueLimit = 10239;

// The value of the key, or the default when the file, the section or the key is missing or the
// file cannot be read. Leading blanks (codes 1 to 32) of the file name, section and key are
// skipped; when one of them is then empty the result is an empty text, not the default. An empty
// value reads as an empty text. Longer values are cut to kIniValueLimit GBK bytes, on a character
// boundary.
std::string ini_read(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view default_value = {});

// Sets one key, creating the file, the section and the key as needed; true on success. Every
// other line of the file stays byte for byte; a changed key keeps its line's text up to "=" and
// its line end. The new file replaces the old one by rename, so a crash leaves one or the other.
// False, changing nothing, when the file cannot be read or written (a read-only file, a missing
// folder), when the section or key is empty, or when a text would break the line structure
// (a line break anywhere, "=" in the key, "]" in the section).
bool ini_write(std::string_view file, std::string_view section, std::string_view key,
               std::string_view value);

}  // namespace vn
