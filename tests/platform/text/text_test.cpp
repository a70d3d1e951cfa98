/*
 * Checks number formatting, number reading, full-width folding and conversion between UTF-8 and
 * GBK. Two styles of reading are kept apart: text_to_number and text_to_integer take what they can
 * from the start of the text and give 0 if there is nothing, while is_plain_decimal_number and
 * folded_decimal_text accept or refuse the text as a whole. The tests share no state and can run
 * in any order.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vn {
namespace {

TEST(NumberToText, FormatsWithThirteenAndSixDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // 1234567890123 has thirteen digits and prints in full; one digit more switches to the exponent
  // form and loses the last digit. Rounding to thirteen also hides the error in 0.1 + 0.2, but not
  // that of 0.1f, which differs from 0.1 at the ninth significant digit.
  const Case cases[] = {
      {0, "0"},
      {-0.5, "-0.5"},
      {8.5, "8.5"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+13"},
      {0.1 + 0.2, "0.3"},
      {static_cast<double>(0.1f), "0.1000000014901"},
      {1e-5, "1e-05"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      // Not-a-number has no sign worth showing, whichever its bit says (0 / 0 sets it).
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_to_text(c.value), c.text) << c.value;

  EXPECT_EQ(float_to_text(0.1f), "0.1");
  // Seven digits before the point exceed the six allowed, so the exponent form appears; 123456
  // still fits.
  EXPECT_EQ(float_to_text(1234567.5f), "1.23457e+06");
  EXPECT_EQ(float_to_text(123456.0f), "123456");
  EXPECT_EQ(float_to_text(-2.5f), "-2.5");
  EXPECT_EQ(float_to_text(-std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(FoldFullWidth, MapsFullWidthFormsAndIdeographicSpace) {
  // The full-width forms lie 0xFEE0 above their ASCII partners: U+FF11 becomes 0x31, the digit 1.
  // The ideographic space is U+3000, outside that run, and needs a rule of its own.
  EXPECT_EQ(fold_full_width("１２．５"), "12.5");
  EXPECT_EQ(fold_full_width("！～ＡＺａｚ"), "!~AZaz");  // U+FF01, U+FF5E and the letters
  EXPECT_EQ(fold_full_width("　－"), " -");
  // Neighbours of the range, other Chinese text and truncated sequences stay as they are.
  EXPECT_EQ(fold_full_width("\xEF\xBC\x80"), "\xEF\xBC\x80");  // U+FF00
  EXPECT_EQ(fold_full_width("\xEF\xBD\x9F"), "\xEF\xBD\x9F");  // U+FF5F
  EXPECT_EQ(fold_full_width("姓名"), "姓名");
  // Only two bytes of a three-byte sequence are left, so a fold that looked for the third would
  // run past the end.
  EXPECT_EQ(fold_full_width("a\xEF\xBC"), "a\xEF\xBC");
}

TEST(TextToNumber, TakesTheLongestLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // An exponent counts only once it has a digit, so 2e+ is 2. A sign must touch its number, which
  // makes "- 5" zero. Unlike strtod, the reader knows no inf, nan or hexadecimal: 0x10 stops after
  // the first 0.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"12", 12},
      {"  \t12.5abc", 12.5},
      {"-3.25", -3.25},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1e3", 1000},
      {"1.5E-2x", 0.015},
      {"2e", 2},
      {"2e+", 2},
      {"1.2.3", 1.2},
      {"- 5", 0},
      {"--5", 0},
      {".", 0},
      {"inf", 0},
      {"nan", 0},
      {"0x10", 0},
      {"１２．５", 12.5},
      {"　８", 8},
      {"－３", -3},
      {"8小时", 8},
      {"1e-400", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(text_to_number(c.text), c.value) << c.text;
}

TEST(TextToNumber, GivesInfinityAboveTheRangeAndZeroBelowIt) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::string zeros_309(309, '0');
  const std::string zeros_400(400, '0');
  // Digits and exponent must be weighed together before the range is judged. A 1 with 309 zeros is
  // 1e309, above the largest double, yet with e-2 it is 1e307 and fits. Likewise 0.001e312 is too
  // large although its digits are small, and 1000e-330 is too small although its digits are not.
  const std::pair<std::string, double> cases[] = {
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      // Only an "e" starts an exponent: what follows the digits says nothing else.
      {"1" + zeros_309 + " -", inf},
      {"1" + zeros_309 + "e-", inf},
      {"1" + zeros_309 + "e-2", 1e307},
      {"0." + zeros_400 + "1", 0},
      {"-0." + zeros_400 + "1", -0.0},
      {"0.001e312", inf},
      {"1000e-330", 0},
      {"0.01e-322", 0},
      {"1e99999999999999999999999", inf},
      {"1e-99999999999999999999999", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(text_to_number(text), value) << text.substr(0, 12) << "... (" << text.size() << ")";
    // -0.0 compares equal to 0, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(text_to_number(text)), std::signbit(value)) << text.substr(0, 12);
  }
}

TEST(TextToInteger, TakesTheLeadingDigits) {
  struct Case {
    const char* text;
    int value;
  };
  // Values beyond int stop at the nearest limit instead of wrapping. There is no exponent here, so
  // 1e3 is 1 where text_to_number gives 1000. The lowest int is written as a subtraction because
  // 2147483648 does not fit an int literal.
  const Case cases[] = {
      {"", 0},
      {"x1", 0},
      {"42", 42},
      {" -17abc", -17},
      {"+5", 5},
      {"3.9", 3},
      {"1e3", 1},
      {"２０２４年", 2024},
      {"2147483647", 2147483647},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(text_to_integer(c.text), c.value) << c.text;
}

TEST(IsPlainDecimalNumber, AcceptsOnlyPlainDecimals) {
  const char* plain[] = {"0", "12", "-12", "1.5", ".5", "5.", "-.5", " 8 ", "\t3\n"};
  for (const char* text : plain) EXPECT_TRUE(is_plain_decimal_number(text)) << text;
  // Stricter than text_to_number, which reads +7, 1e3 and full-width digits. No folding is done
  // here, so ８ is refused.
  const char* not_plain[] = {"",    " ",   "-",   ".",   "-.", "+5",  "1.2.3",
                             "1e3", "1 2", "--1", "abc", "８", "0x1", "1-"};
  for (const char* text : not_plain) EXPECT_FALSE(is_plain_decimal_number(text)) << text;
}

TEST(FoldedDecimalText, FoldsTrimsAndKeepsTheNumberAsWritten) {
  // The ideographic space has to be folded before trimming, or it would stay at the end of 12.5.
  // The digits are not normalised: 007 and 5. come back as they were.
  const std::pair<const char*, const char*> plain[] = {
      {"８", "8"}, {" １２．５　", "12.5"}, {"－.5", "-.5"}, {"5.", "5."}, {"\t007\n", "007"}};
  for (const auto& [text, expected] : plain) {
    std::string out = "old";
    EXPECT_TRUE(folded_decimal_text(text, out)) << text;
    EXPECT_EQ(out, expected) << text;
  }
  for (const char* text : {"", "　", "１ ２", "1e3", "+5", "八"}) {
    // The old content shows that a refusal leaves the output untouched.
    std::string out = "old";
    EXPECT_FALSE(folded_decimal_text(text, out)) << text;
    EXPECT_EQ(out, "old") << text;
  }
  // The text may be the output itself.
  std::string same = " ３ ";
  // This holds only if the text is fully read before the output is written.
  ASSERT_TRUE(folded_decimal_text(same, same));
  EXPECT_EQ(same, "3");
}

TEST(Gbk, RoundTripsAndCountsBytes) {
  const std::string utf8 = "考勤表 kqbpz.ini €";
  const std::string gbk = utf8_to_gbk(utf8);
  // 考 is B F C 8 in GBK; the euro sign is A2 E3 in GB18030.
  EXPECT_EQ(gbk.substr(0, 2), "\xBF\xBC");
  // Three Chinese characters at two bytes each, eleven ASCII bytes counting both blanks, and two
  // for the euro sign: 19.
  EXPECT_EQ(gbk.size(), 3 * 2 + 11 + 2);
  EXPECT_EQ(gbk_to_utf8(gbk), utf8);
  EXPECT_EQ(gbk_byte_length(utf8), gbk.size());
  EXPECT_EQ(gbk_byte_length(""), 0u);
  EXPECT_EQ(gbk_byte_length("abc"), 3u);
  // A character outside GBK proper still round-trips through its GB18030 four-byte form.
  EXPECT_EQ(gbk_to_utf8(utf8_to_gbk("😀")), "😀");
  EXPECT_EQ(gbk_byte_length("😀"), 4u);
}

// Towards GBK each bad byte becomes one question mark, so a sequence cut after two bytes gives
// two; towards UTF-8 the mark is U+FFFD. Good characters after a bad byte are still converted. The
// split literals matter: a hex escape takes every hex digit that follows, so a b or a written
// directly after it would become part of it.
TEST(Gbk, ReplacesInvalidBytesWithoutStopping) {
  // Bad UTF-8: a lone continuation byte, a truncated sequence at the end, an overlong form.
  EXPECT_EQ(utf8_to_gbk("a\x80"
                        "b"),
            "a?b");
  EXPECT_EQ(utf8_to_gbk("考\xE8\x80"), "\xBF\xBC??");
  EXPECT_EQ(utf8_to_gbk("\xC0\xAFx"), "??x");
  // Bad GBK: a lead byte followed by an invalid trail, and a lead byte cut off at the end.
  EXPECT_EQ(gbk_to_utf8("\xBF\xBC\xFF"
                        "a"),
            "考\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(gbk_to_utf8("a\xBF"), "a\xEF\xBF\xBD");
  // Embedded NULs are ordinary bytes.
  EXPECT_EQ(utf8_to_gbk(std::string("考\0a", 5)), std::string("\xBF\xBC\0a", 4));
}

TEST(Gbk, IsSafeFromSeveralThreads) {
  const std::string utf8 = "员工考勤工作台";
  const std::string expected = utf8_to_gbk(utf8);
  std::vector<std::thread> threads;
  // One counter per thread, all allocated before the threads start, so the threads write to
  // separate elements and need no lock. The size must match the number of threads.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while earlier threads are running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (utf8_to_gbk(utf8) != expected || gbk_to_utf8(expected) != utf8) ++failures[t];
      }
    });
  }
  // The counters may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  for (int count : failures) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vn
