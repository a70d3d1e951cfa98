// The three commands that hand the main grid to the outside: its print preview, printing it, and
// exporting it to an .xlsx workbook.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace vn {

struct LoadedModule;

class GridModel;

// The main window's printer unit. It provides the system's default printer (or, without a
// default, the first printer installed), or none; pointed at an output file it provides a PDF
// printer writing there instead.
class PrinterUnit : public QObject {
  Q_OBJECT

 public:
  explicit PrinterUnit(QObject* parent = nullptr);
  ~PrinterUnit() override;

  // The printer to print on, made afresh for each job; null when there is none.
  QPrinter* printer();
  // Prints into this PDF file from now on; an empty path goes back to the system's printers.
  void set_output_file(const QString& path);
  const QString& output_file() const { return output_file_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  QString output_file_;
};

// Object name of the printer unit among the main window's children.
inline const QString kPrinterUnitName = QStringLiteral("打印机1");

// A preview of more pages than this asks before it builds them.
constexpr int kPreviewPagesWithoutAsking = 500;

// "打印预览": the grid's modal print preview, after a question when it would have more than
// kPreviewPagesWithoutAsking pages. Its memory goes when it closes.
void grid_print_preview(const GridModel& grid, QWidget* owner);

// "打印": prints the grid on the unit's printer; without one the user is told so.
void grid_print(const GridModel& grid, PrinterUnit& unit);

// "导出数据": asks for a file and writes the title row and the rows below it, without column 0,
// into sheet 1 of a new workbook packed by the zip library; tells whether that worked. Like the
// print, it leaves out the trailing rows with nothing to export. A grid of titles only asks
// nothing.
void grid_export_data(const GridModel& grid, const LoadedModule* zip_library, QWidget* owner);

}  // namespace vn
