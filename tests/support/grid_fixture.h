// Shared by the free-table and arithmetic tests: the program's real modal prompts, answered by
// the window layer's responder, and helpers that fill and read the main grid.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/free_table.h"
#include "platform/ui/modal.h"
#include "session/program_context.h"

namespace vn::test_support {

using Rows = std::vector<std::vector<std::string>>;

// Gives the grid exactly these rows (row 0 the titles) and no cursor.
inline void fill_grid(GridModel& grid, const Rows& rows) {
  grid = GridModel(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.columns(); ++c) grid.set_cell_text(r, c, rows[r][c]);
}

inline Rows grid_rows(const GridModel& grid) {
  Rows rows(grid.rows());
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.columns(); ++c) rows[r].push_back(grid.cell_text(r, c));
  return rows;
}

inline std::vector<std::string> grid_column(const GridModel& grid, int column) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.rows(); ++r) texts.push_back(grid.cell_text(r, column));
  return texts;
}

// What a message box showed.
struct Shown {
  std::string text;
  std::string title;
  int icon = kIconNone;
  bool yes_no = false;
  bool operator==(const Shown&) const = default;
};

inline void PrintTo(const Shown& s, std::ostream* os) {
  *os << '"' << s.text << "\" title \"" << s.title << "\" icon " << s.icon
      << (s.yes_no ? " Yes/No" : "");
}

inline std::vector<Shown> messages_shown(const ModalResponder& responder) {
  std::vector<Shown> out;
  for (const ModalRequest& r : responder.shown(ModalKind::message_box))
    out.push_back({r.text.toStdString(), r.title.toStdString(), r.icon, r.yes_no});
  return out;
}

// A message with the default title and an OK button.
inline Shown notice(const std::string& text, int icon) { return {text, "信息：", icon, false}; }

// Queues OK for each of these notices, for a test that expects them shown.
inline void answer_notices(ModalResponder& responder, const std::vector<Shown>& notices) {
  for (const Shown& n : notices) {
    EXPECT_FALSE(n.yes_no) << "a question needs the answer the test means: " << n.text;
    responder.answer_message(kButtonOk);
  }
}

}  // namespace vn::test_support
