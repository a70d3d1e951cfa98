#include <gtest/gtest.h>

#include "dialogs/choice_box.h"

namespace vn {
namespace {

TEST(TextBlockLines, PicksTheLongestLineByGbkBytesAndCountsCrLfLines) {
  struct Case {
    const char* text;
    const char* longest;
    int lines;
  };
  const Case cases[] = {
      {"", "", 1},
      {"确定添加吗？", "确定添加吗？", 1},
      {"one\ntwo", "one\ntwo", 1},  // LF alone does not end a line
      {"ab\r\nabcd\r\nabc", "abcd", 3},
      {"abc\r\n", "abc", 1},        // nothing after the last CR LF: no line
      {"\r\n\r\n", "", 2},          // empty pieces between CR LFs are lines
      {"abcd\r\nwxyz", "abcd", 2},  // of equal lines the first wins
      {"abcdefghijklmno\r\n十个汉字十个汉字十个", "十个汉字十个汉字十个", 2},  // 20 bytes > 15
  };
  for (const Case& c : cases) {
    const TextBlockLines got = text_block_lines(c.text);
    EXPECT_EQ(got.longest_line, c.longest) << c.text;
    EXPECT_EQ(got.line_count, c.lines) << c.text;
  }
  EXPECT_EQ(text_block_height(16, 3), 51);
}

TEST(ChoiceBoxSize, FollowsTheMeasuredBlockOnlyBeyondTheThresholds) {
  struct Case {
    int width, height;
    ChoiceBoxSize expected;
  };
  const Case cases[] = {
      {100, 17, {271, 137, 248, 48}},
      {256, 40, {271, 137, 248, 48}},  // the thresholds compare strictly
      {640, 17, {541, 137, 533, 48}},
      {300, 17, {258, 137, 250, 48}},  // narrower than the design
      {100, 51, {271, 116, 248, 76}},  // lower than the design
      {257, 41, {222, 101, 214, 61}},  // truncated after the subtraction
  };
  for (const Case& c : cases) {
    const ChoiceBoxSize got = choice_box_size(c.width, c.height);
    EXPECT_EQ(got.window_width, c.expected.window_width) << c.width;
    EXPECT_EQ(got.window_height, c.expected.window_height) << c.height;
    EXPECT_EQ(got.label_width, c.expected.label_width) << c.width;
    EXPECT_EQ(got.label_height, c.expected.label_height) << c.height;
  }
}

TEST(ChoiceBoxButtons, StandTenPixelsApartAroundTheCentre) {
  struct Case {
    int style, client_width;
    ChoiceButtonsLayout expected;
  };
  const Case cases[] = {
      {1, 271, {99, 100, 0, 0, false, false}},   {0, 271, {99, 100, 0, 0, false, false}},
      {2, 271, {99, 55, 145, 0, true, false}},   {3, 271, {99, 20, 180, 100, true, true}},
      {3, 541, {99, 155, 315, 235, true, true}},
  };
  for (const Case& c : cases) {
    const ChoiceButtonsLayout got =
        choice_box_button_layout(c.style, c.client_width, 137, 70, 28, 70);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.left_1, c.expected.left_1) << c.style;
    EXPECT_EQ(got.show_2, c.expected.show_2) << c.style;
    EXPECT_EQ(got.show_3, c.expected.show_3) << c.style;
    if (got.show_2) {
      EXPECT_EQ(got.left_2, c.expected.left_2) << c.style;
    }
    if (got.show_3) {
      EXPECT_EQ(got.left_3, c.expected.left_3) << c.style;
    }
  }
}

}  // namespace
}  // namespace vn
