// Any text to a number, against the C library: after folding and the leading blanks, a text that
// starts with a decimal number must give what strtod gives (bit for bit, the sign of zero and the
// infinities included), any other text 0. A text the database layer takes as a plain decimal
// number must convert to what strtod makes of that number, and the leading digits to the integer
// strtoll reads, saturated to int.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "support/fuzz_input.h"

namespace {

using vn::fuzz::fail;

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Past the blanks (codes 1 to 32) that the program skips; strtod skips fewer of them.
std::string past_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 &&
         static_cast<unsigned char>(text[i]) <= 32)
    ++i;
  return std::string(text.substr(i));
}

double expected_number(const std::string& rest) {
  const std::size_t body = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
  const bool starts_number =
      body < rest.size() && (is_digit(rest[body]) || (rest[body] == '.' && body + 1 < rest.size() &&
                                                      is_digit(rest[body + 1])));
  if (!starts_number) return 0;
  // strtod would also read a hexadecimal number; the program reads only its leading "0".
  if (rest[body] == '0' && body + 1 < rest.size() &&
      (rest[body + 1] == 'x' || rest[body + 1] == 'X'))
    return rest[0] == '-' ? -0.0 : 0.0;
  return std::strtod(rest.c_str(), nullptr);
}

int expected_integer(const std::string& rest) {
  const std::size_t body = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
  if (body >= rest.size() || !is_digit(rest[body])) return 0;
  errno = 0;
  const long long value = std::strtoll(rest.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string rest = past_blanks(vn::fold_full_width(text));
  if (!same_double(vn::text_to_number(text), expected_number(rest)))
    fail("text_to_number differs from strtod");
  if (vn::text_to_integer(text) != expected_integer(rest))
    fail("text_to_integer differs from strtoll");
  std::string plain;
  if (vn::folded_decimal_text(text, plain)) {
    if (!vn::is_plain_decimal_number(plain)) fail("a folded decimal text is no plain decimal");
    const double number = vn::text_to_number(text);
    if (!same_double(number, std::strtod(plain.c_str(), nullptr)))
      fail("a plain decimal converts to another number than strtod gives");
  }
  return 0;
}
