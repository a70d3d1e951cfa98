// Taking text out of a text with a regular expression. Qt-free.
//
// Patterns are Perl syntax with ASCII letter case ignored; the search finds the leftmost match
// with greedy repetition. Matching runs byte by byte on the UTF-8 text under the classic locale,
// so "\d" is only 0-9 and "." is one byte, as it was on GBK bytes: a Chinese literal such as
// "(\d+)年" matches as its byte sequence, and full-width digits are never digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vn {

// The text of the given group (the whole match when none is given) of the first match of the
// pattern in the text. No match, a group the pattern does not have, a pattern that does not
// compile or a search too complex to finish all give an empty text.
std::string regex_extract(std::string_view pattern, std::string_view text,
                          std::optional<int> group = std::nullopt);

// The text of the date-time (now when not given) up to and including the last occurrence of the
// suffix that is not at its very start; an empty text when there is none. With the suffix "日"
// this is the date part, such as 2018年11月3日.
std::string date_text_extract(std::optional<double> date_time, std::string_view suffix);

}  // namespace vn
