// Printing the grid through Qt Print Support. Pages run down the rows first: every row of the
// first column band, then every row of the next band. Each page repeats the fixed title row and
// the fixed title column, so a continued page still shows its titles and row numbers. Trailing
// rows and columns with nothing in their cells besides a title or row number are left out.
#pragma once

#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace vn {

class GridModel;

// Prints the grid on the printer. A null printer, or one that provides no output (no printer
// installed, a file that cannot be written), prints nothing and reports nothing.
void print_grid(const GridModel& model, QPrinter* printer);

// The number of pages print_grid lays the grid out on for this printer's page.
int grid_page_count(const GridModel& model, const QPrinter& printer);

// The preview window of the grid, not yet shown; the model must outlive it.
std::unique_ptr<QPrintPreviewDialog> make_print_preview(const GridModel& model, QWidget* owner);
// Shows the preview modally and returns when it closes.
void run_print_preview(const GridModel& model, QWidget* owner);

}  // namespace vn
