#include "platform/text/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vn {
namespace {

// Blanks are the control characters and the space, as the platform's number parsers skip them.
bool is_blank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view skip_leading_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  return text.substr(i);
}

std::string_view trim_blanks(std::string_view text) {
  text = skip_leading_blanks(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Takes an optional "+" or "-"; true for "-".
bool take_sign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

// Whether a decimal number (digits, an optional point, an optional exponent) is 1 or more in
// magnitude: the power of ten of its first significant digit, exponent included, is not negative.
// Only for numbers beyond the range of a double, so a zero never comes here.
bool at_least_one(std::string_view number) {
  std::size_t i = 0;
  std::int64_t integer_digits = 0;  // after leading zeros
  while (i < number.size() && is_digit(number[i])) {
    if (integer_digits > 0 || number[i] != '0') ++integer_digits;
    ++i;
  }
  std::int64_t power = integer_digits - 1;
  if (i < number.size() && number[i] == '.') {
    ++i;
    std::int64_t zeros = 0;
    for (; i < number.size() && number[i] == '0'; ++i) ++zeros;
    if (integer_digits == 0) power = -1 - zeros;
    while (i < number.size() && is_digit(number[i])) ++i;
  }
  std::int64_t exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    std::string_view digits = number.substr(i + 1);
    const bool negative = take_sign(digits);
    // Saturates far beyond any power the digits could make up for.
    for (char c : digits) {
      if (!is_digit(c)) break;
      if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent >= 0;
}

std::string format_general(double value, int precision) {
  // The sign bit of a not-a-number means nothing to the user ("-nan" after 0 / 0).
  if (std::isnan(value)) return "nan";
  // to_chars with a precision is printf's "%.*g" in the C locale, whatever the process locale is.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

bool all_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// One conversion descriptor per thread and direction: iconv_t is not safe to share.
class Converter {
 public:
  Converter(const char* to, const char* from, std::string_view replacement)
      : descriptor_(iconv_open(to, from)), replacement_(replacement) {}
  ~Converter() {
    if (valid()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; a byte sequence the source encoding does not allow becomes the
  // replacement and the conversion goes on at the next byte.
  std::string convert(std::string_view input) {
    std::string output;
    if (!valid()) return output;
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    output.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char buffer[1024];
    while (in_left > 0) {
      char* out = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t result = iconv(descriptor_, &in, &in_left, &out, &out_left);
      output.append(buffer, out);
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ (a bad sequence, or a character the target cannot hold) or EINVAL (a sequence cut
      // short at the end): replace one byte and carry on after it.
      output += replacement_;
      ++in;
      --in_left;
      iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    iconv(descriptor_, nullptr, nullptr, &out, &out_left);
    output.append(buffer, out);
    return output;
  }

 private:
  bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t descriptor_;
  std::string replacement_;
};

}  // namespace

std::string number_to_text(double value) { return format_general(value, 13); }

std::string float_to_text(float value) { return format_general(static_cast<double>(value), 6); }

std::string ascii_case_key(std::string_view text) {
  std::string key(text);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::string fold_full_width(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (i + 2 < text.size() && (b0 == 0xEF || b0 == 0xE3)) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      // U+FF01..U+FF3F is EF BC 81..BF, U+FF40..U+FF5E is EF BD 80..9E, U+3000 is E3 80 80.
      if (b0 == 0xEF && b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) {
        folded += static_cast<char>(b2 - 0x81 + 0x21);
        i += 2;
        continue;
      }
      if (b0 == 0xEF && b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
        folded += static_cast<char>(b2 - 0x80 + 0x60);
        i += 2;
        continue;
      }
      if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
        folded += ' ';
        i += 2;
        continue;
      }
    }
    folded += text[i];
  }
  return folded;
}

double text_to_number(std::string_view text) {
  const std::string folded = fold_full_width(text);
  std::string_view rest = skip_leading_blanks(folded);
  const bool negative = take_sign(rest);
  // Only digits with an optional point count: from_chars alone would also take "inf" and "nan".
  const bool starts_number =
      !rest.empty() &&
      (is_digit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && is_digit(rest[1])));
  if (!starts_number) return 0;
  double value = 0;
  const auto result =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: what strtod gives, the infinity or 0.
    const std::string_view number =
        rest.substr(0, static_cast<std::size_t>(result.ptr - rest.data()));
    value = at_least_one(number) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

int text_to_integer(std::string_view text) {
  const std::string folded = fold_full_width(text);
  std::string_view rest = skip_leading_blanks(folded);
  const bool negative = take_sign(rest);
  // Accumulated toward the sign so INT_MIN fits; beyond the range the value saturates.
  std::int64_t value = 0;
  for (char c : rest) {
    if (!is_digit(c)) break;
    value = value * 10 + (c - '0');
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool is_plain_decimal_number(std::string_view text) {
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool seen_point = false;
  bool seen_digit = false;
  for (char c : text) {
    if (is_digit(c)) {
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      return false;
    }
  }
  return seen_digit;
}

bool folded_decimal_text(std::string_view text, std::string& out) {
  const std::string folded = fold_full_width(text);
  const std::string_view number = trim_blanks(folded);
  if (!is_plain_decimal_number(number)) return false;
  out = std::string(number);  // text may view out
  return true;
}

std::string utf8_to_gbk(std::string_view utf8) {
  if (all_ascii(utf8)) return std::string(utf8);
  thread_local Converter converter("GB18030", "UTF-8", "?");
  return converter.convert(utf8);
}

std::string gbk_to_utf8(std::string_view gbk) {
  if (all_ascii(gbk)) return std::string(gbk);
  thread_local Converter converter("UTF-8", "GB18030", "\xEF\xBF\xBD");
  return converter.convert(gbk);
}

std::size_t gbk_byte_length(std::string_view utf8) { return utf8_to_gbk(utf8).size(); }

}  // namespace vn
