// The program's shared text, number and date-time rules. Qt-free.
// Texts are UTF-8 inside the program; GBK is only what crosses to the outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vn {

// Number to text: "%.13g" for 64-bit values, "%.6g" for 32-bit values; "inf", "-inf", and "nan"
// whatever the sign bit of a not-a-number.
std::string number_to_text(double value);
std::string float_to_text(float value);

// Full-width characters (U+FF01..U+FF5E, the ideographic space) folded to ASCII.
std::string fold_full_width(std::string_view text);

// The key under which texts that differ only in ASCII letter case are one, as the database
// compares texts: ASCII letters lowered, every other byte as it stands.
std::string ascii_case_key(std::string_view text);

// The longest leading decimal number after folding and skipping leading blanks (codes 1 to 32);
// 0 when none. Independent of the process locale. A number beyond the range of a double gives the
// infinity of its sign, one too small for it 0.
double text_to_number(std::string_view text);
// Likewise from the leading digits (with an optional sign); 0 when none. Saturates at the limits
// of int.
int text_to_integer(std::string_view text);
// A plain decimal number: surrounding blanks ignored, optional "-", digits with at most one ".",
// at least one digit.
bool is_plain_decimal_number(std::string_view text);
// A text that must be a plain decimal number: full-width characters folded and surrounding
// blanks dropped, the rest as it stands. false (out untouched) when that is no plain decimal
// number, an empty text included.
bool folded_decimal_text(std::string_view text, std::string& out);

// OLE Automation date-time: days from 1899-12-30, valid from -657434 to 2958465.
constexpr double kMinDateTime = -657434.0;
constexpr double kMaxDateTime = 2958465.0;

struct DateTimeParts {
  int year = 100, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// false when a part is out of range (the result is then left untouched).
bool date_time_from_parts(const DateTimeParts& parts, double& out);
DateTimeParts date_time_to_parts(double value);
// "%d年%d月%d日" then "%d时%d分%d秒", trailing zero parts left out.
std::string date_time_to_text(double value);
// Text to date-time; a text that does not parse gives kMinDateTime (year 100, January 1).
double text_to_date_time(std::string_view text);

// GBK (GB18030) encoding, safe from any thread. Bytes that are not valid UTF-8 become "?" in GBK;
// bytes that are not valid GBK become U+FFFD in UTF-8.
std::string utf8_to_gbk(std::string_view utf8);
std::string gbk_to_utf8(std::string_view gbk);
std::size_t gbk_byte_length(std::string_view utf8);

}  // namespace vn
