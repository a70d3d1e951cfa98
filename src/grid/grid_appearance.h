// The main grid's stored appearance (settings section jiemian): colours, line width and whether
// row 0 and column 0 are fixed title cells. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gridctl/grid_model.h"
#include "settings/settings_file.h"

namespace vn {

// What the appearance window saves. Colours are 0x00BBGGRR; the line width is kept as typed.
struct GridAppearance {
  std::int32_t header_colour = kGridDefaultTitleColour;
  std::int32_t line_colour = kGridDefaultLineColour;
  std::int32_t background_colour = kGridDefaultBackgroundColour;
  std::int32_t text_colour = kGridDefaultTextColour;
  std::string line_width;
  bool show_top_header = true;
  bool show_left_header = true;
};

// Applies the stored appearance to the grid. An empty or missing colour or width leaves the
// grid's own value; any other text goes through the text-to-integer rule (0 when it does not
// begin with a number). Only "假" removes the title row or column; nothing here adds one.
void apply_interface_settings(GridModel& grid, const std::string& settings_path);

// Writes all seven keys, changed or not, in the order xys, btbjs, bjys, wbys, hbt, lbt,
// xiankuan. True when every write succeeded.
bool save_grid_appearance(const std::string& settings_path, const GridAppearance& appearance);

}  // namespace vn
