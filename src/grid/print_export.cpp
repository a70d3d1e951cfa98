#include "grid/print_export.h"

#include <malloc.h>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/gridctl/grid_model.h"
#include "platform/gridctl/view/grid_print.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "platform/xlsx/zip_library_writer.h"

namespace vn {

namespace {

const QString kExportFilter = QStringLiteral("表格文件(*.xlsx)|*.xlsx");
const QString kExportExtension = QStringLiteral("xlsx");

QPrinterInfo system_printer() {
  const QPrinterInfo default_printer = QPrinterInfo::defaultPrinter();
  if (!default_printer.isNull()) return default_printer;
  const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
  return installed.isEmpty() ? QPrinterInfo() : installed.front();
}

// The rows worth a workbook: the title row, then up to the last row with a text in the columns
// that are exported. Rows left empty below the records would only lengthen the sheet.
int exported_rows(const GridModel& grid) {
  for (int r = grid.rows() - 1; r > 0; --r)
    for (int c = 1; c < grid.columns(); ++c)
      if (!grid.cell_text(r, c).empty()) return r + 1;
  return std::min(grid.rows(), 1);
}

}  // namespace

PrinterUnit::PrinterUnit(QObject* parent) : QObject(parent) { setObjectName(kPrinterUnitName); }

PrinterUnit::~PrinterUnit() = default;

void PrinterUnit::set_output_file(const QString& path) { output_file_ = path; }

QPrinter* PrinterUnit::printer() {
  // The printer of the previous job is destroyed here, so a pointer from an earlier call must not
  // be used after this one.
  printer_.reset();
  if (!output_file_.isEmpty()) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(output_file_);
    return printer_.get();
  }
  const QPrinterInfo info = system_printer();
  if (info.isNull()) return nullptr;
  printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  return printer_.get();
}

void grid_print_preview(const GridModel& grid, QWidget* owner) {
  std::unique_ptr<QPrintPreviewDialog> preview = make_print_preview(grid, owner);
  // The preview draws every page before it shows one and keeps them all while it is open.
  const int pages = grid_page_count(grid, *preview->printer());
  if (pages > kPreviewPagesWithoutAsking &&
      message_box(
          QStringLiteral("打印预览共有%1页，生成需要较长时间并占用大量内存，是否继续？").arg(pages),
          QString(), kIconQuestion, true) != kButtonYes)
    return;
  run_modal(preview.get());
  preview.reset();
  // The pages were many small blocks: give the heap they leave back to the system.
  malloc_trim(0);
}

void grid_print(const GridModel& grid, PrinterUnit& unit) {
  QPrinter* printer = unit.printer();
  if (!printer) {
    message_box(QStringLiteral("没有安装打印机，无法打印。"), QString(), kIconWarning);
    return;
  }
  print_grid(grid, printer);
}

void grid_export_data(const GridModel& grid, const LoadedModule* zip_library, QWidget* owner) {
  XlsxWorkbook workbook(std::make_shared<ZipLibraryWriter>(
      zip_library));  // released when the command ends, whatever happened
  if (grid.rows() <= 1) return;
  // The dialog's title is left to the platform. An existing file is never replaced (the
  // workbook goes beside it under a new name), so the dialog does not ask about replacing it.
  const QString chosen = run_file_dialog(FileDialogKind::save, QString(), kExportFilter,
                                         kExportExtension, owner, ExistingFile::never_replaced);
  if (chosen.isEmpty()) return;
  workbook.new_workbook();
  const int rows = exported_rows(grid);
  for (int r = 0; r < rows; ++r)
    for (int c = 1; c < grid.columns(); ++c) workbook.set_cell(1, r + 1, c, grid.cell_text(r, c));
  const std::string written = workbook.save_workbook(chosen.toStdString());
  message_box(written.empty() ? QStringLiteral("导出失败") : QStringLiteral("导出成功"));
  workbook.destroy_object();
}

}  // namespace vn
