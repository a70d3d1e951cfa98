/*
 * Works out the geometry of the choice box in three independent steps: picking the line to
 * measure, sizing label and window, and placing the buttons. The caller measures the text between
 * the first two, so no font or window is needed here.
 */
#include "dialogs/choice_box.h"

#include "platform/text/text.h"

namespace vn {

TextBlockLines text_block_lines(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  TextBlockLines out;
  if (text.find(kLineEnd) == std::string_view::npos) {
    out.longest_line = std::string(text);
    return out;
  }
  // The default of 1 is for text without a line end; here each line is counted.
  out.line_count = 0;
  std::size_t longest_bytes = 0;
  std::size_t start = 0;
  // "a\r\nbb\r\n" gives two lines with "bb" the longest; the third pass starts at the end of the
  // text, finds an empty rest and stops.
  while (start <= text.size()) {
    const std::size_t end = text.find(kLineEnd, start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos && line.empty()) break;  // nothing after the last CR LF
    const std::size_t bytes = gbk_byte_length(line);
    // The strict comparison keeps the first of several equally long lines.
    if (out.line_count == 0 || bytes > longest_bytes) {
      longest_bytes = bytes;
      out.longest_line = std::string(line);
    }
    ++out.line_count;
    if (end == std::string_view::npos) break;
    start = end + kLineEnd.size();
  }
  return out;
}

ChoiceBoxSize choice_box_size(int measured_width, int measured_height) {
  ChoiceBoxSize size;
  if (measured_width > 256) {
    // Truncated as a whole: 640 gives 533, not 640 - 106.
    size.label_width = static_cast<int>(measured_width - measured_width / 6.0);
    size.window_width = size.label_width + 8;
  }
  if (measured_height > 40) {
    // A height of 100 gives a label of 150 and a window of 190.
    size.label_height = static_cast<int>(measured_height + measured_height / 2.0);
    size.window_height = size.label_height + 40;
  }
  return size;
}

// With a client width of 300 and buttons 80 wide, style 2 puts them at 60 and 160, and style 3
// puts buttons 1, 3 and 2 at 20, 110 and 200.
ChoiceButtonsLayout choice_box_button_layout(int style, int client_width, int client_height,
                                             int button_1_width, int button_1_height,
                                             int button_2_width) {
  ChoiceButtonsLayout layout;
  layout.top = client_height - button_1_height - 10;
  const int middle = client_width / 2;
  if (style == 2) {
    layout.left_1 = middle - button_1_width - 10;
    layout.left_2 = middle + 10;
    layout.show_2 = true;
  } else if (style == 3) {
    layout.left_3 = middle - button_1_width / 2;
    layout.left_1 = layout.left_3 - button_1_width - 10;
    layout.left_2 = layout.left_3 + button_2_width + 10;
    layout.show_2 = layout.show_3 = true;
  } else {
    layout.left_1 = middle - button_1_width / 2;
  }
  return layout;
}

}  // namespace vn
