#include "grid/free_table_ui.h"

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include "platform/gridctl/view/grid_view.h"
#include "platform/ui/modal.h"

namespace vn {
namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

GridPrompts modal_grid_prompts(QWidget* owner) {
  GridPrompts prompts;
  prompts.show = [](const RecordNotice& notice) {
    return message_box(qt_text(notice.text), qt_text(notice.title), notice.icon, notice.yes_no);
  };
  prompts.ask = [](const std::string& prompt, int mode, std::string& out) {
    QString typed;
    if (!input_box(qt_text(prompt), QString(), QString(), mode, typed)) return false;
    out = typed.toStdString();
    return true;
  };
  QPointer<QWidget> parent = owner;
  prompts.choose_file = [parent](const FileChoice& choice) {
    return run_file_dialog(choice.save ? FileDialogKind::save : FileDialogKind::open,
                           qt_text(choice.title), qt_text(choice.filter),
                           qt_text(choice.default_extension), parent.data())
        .toStdString();
  };
  prompts.ask_yes_no_cancel = [](const std::string& text) {
    return message_box_yes_no_cancel(qt_text(text), QStringLiteral("询问："), kIconQuestion);
  };
  return prompts;
}

void show_header_editor(GridView& main_grid, GridView& header_grid) {
  const GridModel& titles = *main_grid.model();
  fill_header_grid(titles, *header_grid.model());
  // One row high, the editor has no room for scroll bars; it starts at the main grid's first
  // shown column so that each title stands over its own column.
  header_grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid.setGeometry(main_grid.x(), main_grid.y(), main_grid.width(),
                          titles.row_height(0) + 2);
  header_grid.raise();
  header_grid.show();
  header_grid.horizontalScrollBar()->setValue(main_grid.horizontalScrollBar()->value());
}

void hide_header_editor(GridView& header_grid) {
  header_grid.commit_edit();
  header_grid.hide();
}

}  // namespace vn
