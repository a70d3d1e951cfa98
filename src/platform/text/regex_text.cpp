#include "platform/text/regex_text.h"

#include <locale>

#include <boost/regex.hpp>

#include "platform/text/clock.h"
#include "platform/text/text.h"

namespace vn {

std::string regex_extract(std::string_view pattern, std::string_view text,
                          std::optional<int> group) {
  try {
    boost::regex expression;
    // The classic locale keeps "\d", "\w" and case folding to ASCII whatever the process locale.
    expression.imbue(std::locale::classic());
    expression.assign(pattern.begin(), pattern.end(), boost::regex::perl | boost::regex::icase);
    boost::match_results<std::string_view::const_iterator> match;
    if (!boost::regex_search(text.begin(), text.end(), match, expression)) return {};
    const int index = group.value_or(0);
    if (index < 0 || static_cast<std::size_t>(index) >= match.size() || !match[index].matched) {
      return {};
    }
    return match[index].str();
  } catch (...) {
    // A bad pattern, or a search Boost gives up on as too complex: no match.
    return {};
  }
}

std::string date_text_extract(std::optional<double> date_time, std::string_view suffix) {
  const double value = date_time ? *date_time : clock_now_date_time();
  std::string pattern = ".+";
  pattern += suffix;
  return regex_extract(pattern, date_time_to_text(value));
}

}  // namespace vn
