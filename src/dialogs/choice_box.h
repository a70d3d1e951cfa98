// The choice box's layout rules: which line of its text is measured, the window and label sizes
// that follow from the measurement, and where its buttons stand. Qt-free.
#pragma once

#include <string>
#include <string_view>

namespace vn {

// Design-time sizes of the choice box.
constexpr int kChoiceBoxWidth = 271;
constexpr int kChoiceBoxHeight = 137;
constexpr int kChoiceLabelWidth = 248;
constexpr int kChoiceLabelHeight = 48;

// The lines of a text as the choice box measures it.
struct TextBlockLines {
  std::string longest_line;  // the first of the lines with the most GBK bytes
  int line_count = 1;
};

// Without a CR LF pair the whole text is one line. Otherwise the text splits at each CR LF; an
// empty piece after the last one is no line.
TextBlockLines text_block_lines(std::string_view text);

// The block height from the extent height of one line: every line gets one pixel more.
inline int text_block_height(int extent_height, int line_count) {
  return (extent_height + 1) * line_count;
}

struct ChoiceBoxSize {
  int window_width = kChoiceBoxWidth;
  int window_height = kChoiceBoxHeight;
  int label_width = kChoiceLabelWidth;
  int label_height = kChoiceLabelHeight;
};

// A block wider than 256 pixels gets a label of five sixths of it; higher than 40, one and a
// half times it. Smaller blocks keep the design sizes.
ChoiceBoxSize choice_box_size(int measured_width, int measured_height);

struct ChoiceButtonsLayout {
  int top = 0;
  int left_1 = 0, left_2 = 0, left_3 = 0;
  bool show_2 = false, show_3 = false;
};

// Style 2 puts button 1 left and button 2 right of the centre; style 3 centres button 3 with
// button 1 to its left and button 2 to its right; any other style centres button 1 alone.
// Hidden buttons keep left 0.
ChoiceButtonsLayout choice_box_button_layout(int style, int client_width, int client_height,
                                             int button_1_width, int button_1_height,
                                             int button_2_width);

}  // namespace vn
