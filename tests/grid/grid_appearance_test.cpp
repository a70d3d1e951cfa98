/*
 * Feeds small settings texts to apply_interface_settings and compares the look of the resulting
 * grid, then goes the other way and checks what save_grid_appearance puts into the file. Look
 * gathers the seven properties under test, so one comparison covers them together. The save test
 * closes the circle by applying the saved file to a new grid, as a start of the program would. The
 * last test is separate and needs no file: it converts font style numbers to tick boxes and back.
 */
#include "grid/grid_appearance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "grid/cell_properties.h"
#include "platform/profile/profile.h"
#include "settings/settings_file.h"
#include "support/settings_folder.h"

namespace vn {
namespace {

// The cases fill this by position, so the member order must match look_of and the expected values.
// The stream operator below lets a failed comparison print readable values, with the colours in
// decimal.
struct Look {
  std::int32_t header, line, background, text;
  int width, fixed_rows, fixed_columns;
  bool operator==(const Look&) const = default;
};

Look look_of(const GridModel& grid) {
  return {grid.title_background_colour(),
          grid.line_colour(),
          grid.background_colour(),
          grid.text_colour(),
          grid.line_width(),
          grid.fixed_rows(),
          grid.fixed_columns()};
}

std::ostream& operator<<(std::ostream& out, const Look& l) {
  return out << l.header << "/" << l.line << "/" << l.background << "/" << l.text << " w" << l.width
             << " fixed " << l.fixed_rows << "," << l.fixed_columns;
}

// The look of a new GridModel, which a case expects wherever the file leaves a property alone.
const Look kTemplate = {0xD8E9EC, 0xC0C0C0, 0xFFFFFF, 0xFF0000, 1, 1, 1};

TEST(ApplyInterfaceSettings, StoredValuesReachTheGrid) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file at all
    Look expected;
  };
  // An empty value and an unreadable one differ: "xiankuan=" keeps width 1, while "xiankuan=宽"
  // gives 0. Digits are read up to the first other character, so "128px" gives 128. For the two
  // title keys just 假 takes the fixed row or column away; 否 and 0 leave it.
  const Case cases[] = {
      {"no file", nullptr, kTemplate},
      {"no jiemian section", "[peizhi]\r\nbtbjs=255\r\nhbt=假\r\n", kTemplate},
      {"every key",
       "[jiemian]\r\nbtbjs=255\r\nxys=65280\r\nbjys=16711680\r\nwbys=0\r\nxiankuan=3\r\n"
       "hbt=假\r\nlbt=假\r\n",
       {255, 65280, 16711680, 0, 3, 0, 0}},
      {"empty values keep the grid's own",
       "[jiemian]\r\nbtbjs=\r\nxys=\r\nbjys=\r\nwbys=\r\nxiankuan=\r\nhbt=\r\nlbt=\r\n", kTemplate},
      {"not a number gives 0",
       "[jiemian]\r\nbtbjs=abc\r\nxiankuan=宽\r\n",
       {0, 0xC0C0C0, 0xFFFFFF, 0xFF0000, 0, 1, 1}},
      {"leading digits and full-width digits",
       "[jiemian]\r\nxys=128px\r\nxiankuan=２\r\n",
       {0xD8E9EC, 128, 0xFFFFFF, 0xFF0000, 2, 1, 1}},
      {"only 假 hides a title", "[jiemian]\r\nhbt=否\r\nlbt=0\r\n", kTemplate},
      {"top title hidden alone",
       "[jiemian]\r\nhbt=假\r\nlbt=真\r\n",
       {0xD8E9EC, 0xC0C0C0, 0xFFFFFF, 0xFF0000, 1, 0, 1}},
      {"left title hidden alone",
       "[jiemian]\r\nlbt=假\r\n",
       {0xD8E9EC, 0xC0C0C0, 0xFFFFFF, 0xFF0000, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SettingsFolder folder;
    if (c.file) folder.put(c.file);
    GridModel grid(30, 15);
    apply_interface_settings(grid, folder.path());
    EXPECT_EQ(look_of(grid), c.expected) << c.name;
  }
}

// The grid starts without fixed rows and columns here, so a 真 that set the count to 1 would be
// noticed.
TEST(ApplyInterfaceSettings, TrueNeverAddsATitleTheGridDoesNotHave) {
  SettingsFolder folder;
  folder.put("[jiemian]\r\nhbt=真\r\nlbt=真\r\n");
  GridModel grid(5, 5);
  grid.set_fixed_rows(0);
  grid.set_fixed_columns(0);
  apply_interface_settings(grid, folder.path());
  EXPECT_EQ(grid.fixed_rows(), 0);
  EXPECT_EQ(grid.fixed_columns(), 0);
}

// The keys of section jiemian in the order they stand in the file, with their values.
std::vector<std::pair<std::string, std::string>> jiemian_lines(const std::string& contents) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(contents);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The file has CRLF line ends and getline leaves the CR in place. Without this the section
    // name would not match and each value would end in a stray character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inside = line == "[jiemian]";
      continue;
    }
    // Splits at the first equals sign, so "xiankuan=" yields the key with an empty value rather
    // than being dropped.
    const auto eq = line.find('=');
    if (inside && eq != std::string::npos)
      out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

TEST(SaveGridAppearance, WritesAllSevenKeysInOrderAndReadsBack) {
  SettingsFolder folder;
  folder.put("[peizhi]\r\npifu=3\r\n");
  GridAppearance saved;
  saved.header_colour = 0x102030;
  saved.line_colour = 0;
  saved.background_colour = 16777215;
  saved.text_colour = 255;
  saved.line_width = "";
  saved.show_top_header = true;
  saved.show_left_header = false;
  ASSERT_TRUE(save_grid_appearance(folder.path(), saved));

  // Comparing the whole vector fixes the order and rules out extra keys. Colours are stored in
  // decimal: 0x102030 is 1048576 + 8192 + 48 = 1056816.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"xys", "0"},  {"btbjs", "1056816"}, {"bjys", "16777215"}, {"wbys", "255"},
      {"hbt", "真"}, {"lbt", "假"},        {"xiankuan", ""}};
  EXPECT_EQ(jiemian_lines(folder.contents()), expected);
  EXPECT_EQ(ini_read(folder.path(), kSectionPeizhi, "pifu"), "3") << "other settings stay";

  // What the next start makes of it: the empty width leaves the grid's own.
  GridModel grid(10, 10);
  apply_interface_settings(grid, folder.path());
  EXPECT_EQ(look_of(grid), (Look{0x102030, 0, 16777215, 255, 1, 1, 0}));

  // Saving again rewrites every key in place.
  saved.line_width = "4";
  saved.show_left_header = true;
  ASSERT_TRUE(save_grid_appearance(folder.path(), saved));
  const auto again = jiemian_lines(folder.contents());
  // Still seven lines: a second save that appended its keys instead of replacing them would give
  // more.
  ASSERT_EQ(again.size(), 7u);
  EXPECT_EQ(again[5], (std::pair<std::string, std::string>{"lbt", "真"}));
  EXPECT_EQ(again[6], (std::pair<std::string, std::string>{"xiankuan", "4"}));
}

TEST(SaveGridAppearance, AFolderThatIsMissingReportsFailure) {
  SettingsFolder folder;
  EXPECT_FALSE(save_grid_appearance(folder.path() + ".d/kqbpz.ini", GridAppearance{}));
}

TEST(CellStyleBoxes, EachStyleTicksItsBoxesAndTheBoxesGiveItBack) {
  struct Case {
    int style;
    StyleBoxes boxes;
  };
  // The boxes stand for the bits 1, 2, 4 and 8 in that order, so 11 = 1 + 2 + 8 ticks the first,
  // second and fourth. A style of -1 ticks none, although all its bits are set, so masking the
  // bits is not enough.
  const Case cases[] = {
      {0, {false, false, false, false}}, {1, {true, false, false, false}},
      {2, {false, true, false, false}},  {5, {true, false, true, false}},
      {8, {false, false, false, true}},  {11, {true, true, false, true}},
      {15, {true, true, true, true}},    {-1, {false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(style_boxes(c.style), c.boxes) << c.style;
  // The range stops at 0 to 15 because -1 does not survive the round trip: its empty boxes are the
  // same as those of style 0.
  for (int style = 0; style <= 15; ++style)
    EXPECT_EQ(font_style_of(style_boxes(style)), style) << style;
}

}  // namespace
}  // namespace vn
