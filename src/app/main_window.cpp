#include "app/main_window.h"

#include "grid/print_export.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>
#include <utility>

#include "grid/free_table.h"
#include "platform/gridctl/view/grid_view.h"
#include "sheets/record_commands.h"
#include "sheets/sheet_view.h"

// The icons live in a static library: their resource must be registered by hand.
static void register_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace vn {
namespace {

using Handler = void (MainWindow::*)();

// One menu item; a null text is a separator, a null handler opens the submenu that follows.
struct MenuItem {
  const char* text;
  const char* icon;
  Handler handler;
  // Shortcut text for QKeySequence, null for none. build_menus reads neither this nor the icon for
  // entries of the compute submenu.
  const char* key = nullptr;
};

constexpr MenuItem kSeparator{nullptr, nullptr, nullptr};

struct Menu {
  const char* title;
  std::vector<MenuItem> items;
};

// Built once, on the first call, so the returned reference stays valid for the rest of the run.
// build_menus pulls these entries in when it meets an item with a null handler.
const std::vector<MenuItem>& compute_submenu() {
  static const std::vector<MenuItem> items = {
      {"多列相加", nullptr, &MainWindow::on_main_menu_add_columns_chosen},
      {"多列相减", nullptr, &MainWindow::on_main_menu_subtract_columns_chosen},
      {"多列相乘", nullptr, &MainWindow::on_main_menu_multiply_columns_chosen},
      {"多列相除", nullptr, &MainWindow::on_main_menu_divide_columns_chosen},
      kSeparator,
      {"原值加上", nullptr, &MainWindow::on_main_menu_add_value_chosen},
      {"原值减去", nullptr, &MainWindow::on_main_menu_subtract_value_chosen},
      {"原值乘以", nullptr, &MainWindow::on_main_menu_multiply_value_chosen},
      {"原值除以", nullptr, &MainWindow::on_main_menu_divide_value_chosen},
  };
  return items;
}

// The & in a title marks its Alt letter, so 数据(&S) opens with Alt+S. A second item with a null
// handler would show the same compute submenu again, because build_menus does not look at the
// item's text to choose one.
const std::vector<Menu>& menu_tree() {
  static const std::vector<Menu> menus = {
      {"数据(&S)",
       {
           {"打开数据库", "database_open", &MainWindow::on_main_menu_open_database_chosen},
           {"关闭数据库", "database_close", &MainWindow::on_main_menu_close_database_chosen},
           {"另存数据库", "database_save_as", &MainWindow::on_main_menu_save_database_as_chosen},
           kSeparator,
           {"还原备份", "restore_backup", &MainWindow::on_main_menu_restore_backup_chosen},
           kSeparator,
           {"打印预览", "print_preview", &MainWindow::on_main_menu_print_preview_chosen},
           {"打印", "print", &MainWindow::on_main_menu_print_chosen},
           kSeparator,
           {"导出数据", nullptr, &MainWindow::on_main_menu_export_data_chosen},
       }},
      {"考勤(&K)",
       {
           {"新建考勤表", "new_sheet", &MainWindow::on_main_menu_new_sheet_chosen},
           {"打开考勤表", "open_sheet", &MainWindow::on_main_menu_open_sheet_chosen},
           {"刷新表", nullptr, &MainWindow::on_main_menu_refresh_sheet_chosen},
           kSeparator,
           {"添加工时", "add_hours", &MainWindow::on_main_menu_add_hours_chosen},
           {"计算工资", "compute_wages", &MainWindow::on_main_menu_compute_wages_chosen},
       }},
      {"记录(&E)",
       {
           {"添加", "record_add", &MainWindow::on_main_menu_add_record_chosen},
           {"删除", "record_delete", &MainWindow::on_main_menu_delete_record_chosen},
           {"删除指定记录", "delete_specified",
            &MainWindow::on_main_menu_delete_specified_records_chosen},
           {"清空考勤表", "clear_sheet", &MainWindow::on_main_menu_clear_sheet_chosen},
           kSeparator,
           {"查询", nullptr, &MainWindow::on_main_menu_query_chosen},
       }},
      {"表格(&B)",
       {
           {"打开", "grid_open", &MainWindow::on_main_menu_open_grid_file_chosen},
           {"保存", "grid_save", &MainWindow::on_main_menu_save_grid_file_chosen},
           kSeparator,
           {"添加列", "add_column", &MainWindow::on_main_menu_add_column_chosen},
           {"插入列", "insert_column", &MainWindow::on_main_menu_insert_column_chosen},
           {"添加行", "add_row", &MainWindow::on_main_menu_add_row_chosen},
           {"插入行", "insert_row", &MainWindow::on_main_menu_insert_row_chosen},
           kSeparator,
           {"删除行", "delete_row", &MainWindow::on_main_menu_delete_row_chosen},
           {"删除列", "delete_column", &MainWindow::on_main_menu_delete_column_chosen},
           {"清空", "clear_grid", &MainWindow::on_main_menu_clear_grid_chosen},
           kSeparator,
           {"单元格属性", "cell_properties", &MainWindow::on_main_menu_cell_properties_chosen},
           {"合并单元格", "merge_cells", &MainWindow::on_main_menu_merge_cells_chosen},
           {"分解单元格", "split_cells", &MainWindow::on_main_menu_split_cells_chosen},
           {"编辑表头", "edit_header", &MainWindow::on_main_menu_edit_header_chosen},
           {"计算", "compute", nullptr},
       }},
      {"界面(&J)",
       {
           {"表格外观", "grid_appearance", &MainWindow::on_main_menu_grid_appearance_chosen},
           {"上一皮肤", "previous_skin", &MainWindow::on_main_menu_previous_skin_chosen, "Ctrl+Q"},
           {"下一皮肤", "next_skin", &MainWindow::on_main_menu_next_skin_chosen, "Ctrl+P"},
       }},
      {"帮助(&H)",
       {
           {"使用说明", "usage_help", &MainWindow::on_main_menu_usage_help_chosen},
           {"关于", "about", &MainWindow::on_main_menu_about_chosen},
       }},
  };
  return menus;
}

struct ToolbarButton {
  const char* caption;  // null: a separator
  const char* icon;
};

// A row's position is the button's index, separators included: 新建考勤表 is row 1 (kToolbarNewSheet)
// and 打印 is row 11 (kToolbarPrint). Inserting or moving a row means changing ToolbarIndex with it,
// or clicks reach the wrong case. Rows left out at the end would be zero-filled and appear as
// separators.
constexpr ToolbarButton kToolbar[kToolbarButtonCount] = {
    {nullptr, nullptr},
    {"新建考勤表", "new_sheet"},
    {"打开考勤表", "open_sheet"},
    {nullptr, nullptr},
    {"添加员工考勤", "add_record"},
    {"添加工时", "add_hours"},
    {"删除记录", "record_delete"},
    {"查询", "query"},
    {"计算工资", "compute_wages"},
    {"刷新", "refresh"},
    {nullptr, nullptr},
    {"打印", "print"},
};

// Maps a table name to an embedded image, so "print" becomes :/icons/print.png. Names must stay
// Latin-1, and the resource must already be registered.
QIcon icon_named(const char* name) {
  return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

}  // namespace

MainWindow::MainWindow(ProgramContext& context, std::shared_ptr<UpdateSession> update_session)
    : context_(context), update_session_(std::move(update_session)) {
  register_icon_resources();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("员工Vornetic"));
  resize(1024, 768);
  context_.host = this;
  context_.prompts = &prompts_;

  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);

  main_grid_view = new GridView(&context_.main_grid, client_);
  main_grid_view->setObjectName(QStringLiteral("高级表格1"));
  header_grid_view = new GridView(&context_.header_grid, client_);
  printer_unit = new PrinterUnit(this);
  header_grid_view->setObjectName(QStringLiteral("高级表格2"));
  header_grid_view->set_fixed_cells_editable(true);
  header_grid_view->hide();
  connect(main_grid_view, &GridView::current_cell_changed, this,
          &MainWindow::on_main_grid_current_cell_changed);
  connect(main_grid_view, &GridView::cell_edited, this, &MainWindow::on_main_grid_cell_edited);
  connect(main_grid_view, &GridView::left_button_down, this, &MainWindow::on_main_grid_mouse_down);
  connect(header_grid_view, &GridView::cell_edited, this,
          &MainWindow::on_main_header_grid_cell_edited);

  build_menus();
  build_toolbar();
  on_main_resized();
}

MainWindow::~MainWindow() {
  detail::run_destroyed_handlers(this);
  if (context_.host == this) context_.host = nullptr;
  if (context_.prompts == &prompts_) context_.prompts = nullptr;
}

void MainWindow::build_menus() {
  main_menu = menuBar();
  auto add_items = [this](QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      // Tested before the handler: a separator has a null handler too and would otherwise be taken
      // for a submenu.
      if (!item.text) {
        menu->addSeparator();
        continue;
      }
      const QString text = QString::fromUtf8(item.text);
      if (!item.handler) {  // the only submenu: 计算
        QMenu* sub = menu->addMenu(icon_named(item.icon), text);
        // Goes one level deep only: a null handler in this list would not open a further submenu.
        for (const MenuItem& entry : compute_submenu()) {
          if (!entry.text) {
            sub->addSeparator();
            continue;
          }
          QAction* action = sub->addAction(QString::fromUtf8(entry.text));
          connect(action, &QAction::triggered, this, entry.handler);
        }
        continue;
      }
      QAction* action =
          item.icon ? menu->addAction(icon_named(item.icon), text) : menu->addAction(text);
      if (item.key) action->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
      connect(action, &QAction::triggered, this, item.handler);
    }
  };
  for (const Menu& menu : menu_tree())
    add_items(main_menu->addMenu(QString::fromUtf8(menu.title)), menu.items);
}

void MainWindow::build_toolbar() {
  // A plain child of client_, not added through addToolBar, so QMainWindow does not place it;
  // on_main_resized sets its geometry.
  toolbar = new QToolBar(client_);
  toolbar->setObjectName(QStringLiteral("工具条1"));
  toolbar->setIconSize(QSize(16, 16));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  for (int index = 0; index < kToolbarButtonCount; ++index) {
    const ToolbarButton& button = kToolbar[index];
    if (!button.caption) {
      // The separator's action is stored as well, which keeps toolbar_buttons[i] in step with
      // kToolbar[i] and ToolbarIndex.
      toolbar_buttons.push_back(toolbar->addSeparator());
      continue;
    }
    QAction* action =
        toolbar->addAction(icon_named(button.icon), QString::fromUtf8(button.caption));
    // index is captured by value, since the loop variable is gone by the time a button is clicked.
    connect(action, &QAction::triggered, this,
            [this, index] { on_main_toolbar_button_clicked(index); });
    toolbar_buttons.push_back(action);
  }
}

// Only observes: the event goes on to the base class in either case, so client_ still handles its
// own resize.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) on_main_resized();
  return Window<QMainWindow>::eventFilter(watched, event);
}

void MainWindow::on_main_resized() {
  const int width = client_->width();
  const int height = client_->height();
  if (toolbar) toolbar->setGeometry(0, 0, width, kToolbarStripHeight);
  main_grid_view->setGeometry(0, kToolbarStripHeight, width,
                              std::max(0, height - kToolbarStripHeight));
}

int MainWindow::main_window_width() const { return frameGeometry().width(); }

// Takes the outer width, matching main_window_width, while resize expects the width without the
// frame. With a frame of 1040 around 1024 the borders are 16, so asking for 800 resizes to 784.
// The result is at least 1.
void MainWindow::set_main_window_width(int width) {
  // this-> is needed because the parameter hides width().
  const int frame = frameGeometry().width() - this->width();
  resize(std::max(1, width - frame), height());
}

void MainWindow::set_main_caption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

bool MainWindow::settle_free_table_edits() { return settle_unsaved_free_table(context_, prompts_); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // Start-up that ends early closes the window before anything could be edited.
  if (!ended_early_ && !settle_free_table_edits()) {
    event->ignore();
    return;
  }
  Window<QMainWindow>::closeEvent(event);
}

void MainWindow::on_main_toolbar_button_clicked(int index) {
  switch (index) {
    case kToolbarNewSheet:
      on_main_menu_new_sheet_chosen();
      break;
    case kToolbarOpenSheet:
      on_main_menu_open_sheet_chosen();
      break;
    case kToolbarAddRecord:
      // Opens the entry window, unlike the menu's 添加, which adds a blank record directly.
      show_add_record_window();
      break;
    case kToolbarAddHours:
      on_main_menu_add_hours_chosen();
      break;
    case kToolbarDeleteRecord:
      on_main_menu_delete_record_chosen();
      break;
    case kToolbarQuery:
      show_query_window();
      break;
    case kToolbarComputeWages:
      on_main_menu_compute_wages_chosen();
      break;
    case kToolbarRefresh:
      reload_sheet(context_);
      break;
    case kToolbarPrint:
      on_main_menu_print_chosen();
      break;
    default:  // separators and unknown indexes
      break;
  }
}

// Goes through the toolbar switch, so menu and button share one path to the query window.
void MainWindow::on_main_menu_query_chosen() { on_main_toolbar_button_clicked(kToolbarQuery); }

void MainWindow::on_main_grid_current_cell_changed() { note_grid_cursor(context_); }

void MainWindow::show_query_window() {
  const QRect frame = frameGeometry();
  // vn:: selects the free function; without it the member of the same name would hide it. The
  // result is stored before open_query_window, which reads it.
  query_position_ =
      vn::query_window_position({frame.left(), frame.top(), frame.width(), frame.height()});
  open_query_window();
}

// Sets the flags before close(), so code that runs during closing already sees them. It does not
// stop its caller: on_main_created has to return straight after the call.
void MainWindow::end_program(int code) {
  ended_early_ = true;
  exit_code_ = code;
  close();
}

}  // namespace vn
