// The text rules of the workbook writer: cell references, the numeric-cell test, XML escaping and
// the names a workbook is saved under.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vn {

// "A" for column 1, "Z" for 26, "AA" for 27; empty for a column below 1.
std::string xlsx_column_name(int column);

// True for a text that is stored as a numeric cell: an optional leading "-", then only digits and
// ".", at least one digit and at most one point (a text like "1.2.3" would make the sheet
// unreadable, so it stays text).
bool xlsx_is_number_text(std::string_view text);

// Appends text as XML character data. "&", "<", ">" and quotes become entities, a carriage
// return a character reference; the other control characters XML cannot carry are written as
// the format's "_xHHHH_" escape, and a literal "_xHHHH_" in the text is protected by escaping its
// underscore. Bytes that are not UTF-8 become U+FFFD, so the part always stays well-formed.
void append_xml_text(std::string& out, std::string_view text);

// The name the workbook is saved under: path with ".xlsx" appended unless its last five
// characters are exactly ".xlsx".
std::string xlsx_file_name(const std::string& path);

// The replacement for an existing file name: "_OOXML_" and the tick count before ".xlsx".
std::string xlsx_replacement_name(const std::string& file_name, std::uint64_t tick);

}  // namespace vn
