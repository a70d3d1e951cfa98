// Every built-in skin keeps the text of every window readable: each window is opened under each
// skin, drawn offscreen, and the text of its labels, boxes and buttons is measured against what
// is drawn behind it (WCAG relative luminance, at least 4.5:1 as level AA asks of normal text).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <map>

#include "dialogs/about_window.h"
#include "dialogs/add_hours_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/admin_login_window.h"
#include "dialogs/choice_box_window.h"
#include "dialogs/delete_records_window.h"
#include "dialogs/help_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "dialogs/query_window.h"
#include "dialogs/restore_backup_window.h"
#include "grid/cell_properties_window.h"
#include "grid/grid_appearance_window.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "skins/builtin_skins.h"
#include "skins/skins.h"
#include "support/qt_app.h"
#include "support/records_fixture.h"
#include "update/update_session.h"
#include "update/update_window.h"
#include "wages/wage_window.h"

namespace vn {
namespace {

constexpr double kLeastContrast = 4.5;

double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text in an area of a drawn window: the commonest colour is what lies behind it, and the
// pixel that stands out most from it is the text (glyph stems reach the full text colour).
struct Measured {
  QRgb background = 0, text = 0;
  double ratio = 1;
};

Measured measure(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
  Measured m;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, m.background = colour;
  m.text = m.background;
  for (const auto& [colour, n] : counts) {
    const double r = contrast(colour, m.background);
    if (r > m.ratio) m.ratio = r, m.text = colour;
  }
  return m;
}

QRect text_area(QWidget* w);

// Where a control draws its texts, in its own coordinates. A disabled control is left out, as
// WCAG leaves out inactive controls. A list shows its first row selected and its second not.
std::vector<QRect> text_areas(QWidget* w) {
  if (!w->isEnabled()) return {};
  if (qobject_cast<QHeaderView*>(w)) return {};  // its sections are no rows of the model
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0) return {};
    std::vector<QRect> out;
    view->setCurrentIndex(model->index(0, 0, view->rootIndex()));
    for (int row = 0; row < std::min(2, model->rowCount(view->rootIndex())); ++row) {
      const QRect item = view->visualRect(model->index(row, 0, view->rootIndex()));
      out.push_back(item.translated(view->viewport()->pos()).adjusted(1, 1, -1, -1));
    }
    return out;
  }
  const QRect area = text_area(w);
  if (area.isEmpty()) return {};
  return {area};
}

// Where a control other than a list draws its text; an empty rectangle: no text here.
QRect text_area(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w))
    return label->text().trimmed().isEmpty() ? QRect() : label->contentsRect();
  const std::pair<const char*, QStyle::SubElement> indicated[] = {
      {"QCheckBox", QStyle::SE_CheckBoxContents}, {"QRadioButton", QStyle::SE_RadioButtonContents}};
  for (const auto& [kind, contents] : indicated) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !w->inherits(kind)) continue;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->text().isEmpty() ? QRect()
                                    : button->style()->subElementRect(contents, &option, button);
  }
  if (auto* button = qobject_cast<QPushButton*>(w))
    return button->text().isEmpty() ? QRect() : button->rect().adjusted(3, 3, -3, -3);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text().isEmpty()) edit->setText(QStringLiteral("张三8"));
    return edit->rect().adjusted(3, 3, -3, -3);
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->currentText().isEmpty())
      for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemText(i).isEmpty()) {
          combo->setCurrentIndex(i);
          break;
        }
    if (combo->currentText().isEmpty()) return QRect();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .adjusted(1, 2, -1, -2);
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    if (text->toPlainText().isEmpty()) text->setPlainText(QStringLiteral("张三 李四"));
    return text->viewport()->geometry().adjusted(2, 2, -2, -2);
  }
  return QRect();
}

class SkinContrast : public test_support::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    open_sheet({{"张三"}, {"李四"}});
    context.settings_path = folder.file("kqbpz.ini");
  }
  void TearDown() override {
    qApp->setStyleSheet(QString());
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    test_support::flush_closed_windows();
    RecordsTest::TearDown();
  }

  // The failures of one open window: "control: ratio (text on background)".
  static QStringList unreadable(QWidget* window) {
    window->show();
    std::vector<std::pair<QWidget*, QRect>> areas;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window) || w->window() != window) continue;
      // An empty box is given a text to measure.
      for (const QRect& area : text_areas(w))
        areas.emplace_back(w, area.translated(w->mapTo(window, QPoint(0, 0))));
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList out;
    for (const auto& [w, area] : areas) {
      const Measured m = measure(image, area);
      if (m.ratio < kLeastContrast)
        out << QStringLiteral("%1 %2: %3 (%4 on %5)")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                   .arg(m.ratio, 0, 'f', 2)
                   .arg(QColor(m.text).name(), QColor(m.background).name());
    }
    return out;
  }

  // Opens each window in turn and hands it to check; every window is closed afterwards.
  void each_window(const std::function<void(const char*, QWidget*)>& check) {
    std::int16_t choice_box_result = 0;
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"AddRecordWindow", [&] { return load_window<AddRecordWindow>(nullptr, false, context); }},
        {"AddHoursWindow",
         [&] { return load_window<AddHoursWindow>(nullptr, false, context, [] {}); }},
        {"GridAppearanceWindow",
         [&] {
           return load_window<GridAppearanceWindow>(nullptr, false, context.main_grid,
                                                    context.settings_path);
         }},
        {"CellPropertiesWindow",
         [&] { return load_window<CellPropertiesWindow>(nullptr, false, context.main_grid); }},
        {"DeleteRecordsWindow",
         [&] { return load_window<DeleteRecordsWindow>(nullptr, false, context); }},
        {"QueryWindow", [&] { return load_window<QueryWindow>(nullptr, false, context); }},
        {"OpenSheetWindow", [&] { return load_window<OpenSheetWindow>(nullptr, false, context); }},
        {"RestoreBackupWindow",
         [&] { return load_window<RestoreBackupWindow>(nullptr, false, context); }},
        {"WageWindow", [&] { return load_window<WageWindow>(nullptr, false, context); }},
        {"AdminLoginWindow",
         [&] { return load_window<AdminLoginWindow>(nullptr, false, context, database); }},
        {"NewSheetWindow", [&] { return load_window<NewSheetWindow>(nullptr, false, context); }},
        {"ChoiceBoxWindow",
         [&] {
           return load_window<ChoiceBoxWindow>(nullptr, false, ChoiceBoxRequest{},
                                               choice_box_result);
         }},
        {"AboutWindow", [&] { return load_window<AboutWindow>(nullptr, false); }},
        {"HelpWindow", [&] { return load_window<HelpWindow>(nullptr, false); }},
        {"UpdateWindow", [&] { return load_window<UpdateWindow>(nullptr, false, update_session); }},
    };
    for (const auto& [name, open] : windows) {
      QWidget* window = open();
      if (window) check(name, window);
      for (QWidget* w : QApplication::topLevelWidgets()) w->close();
      test_support::flush_closed_windows();
    }
    // The message and input boxes, as message_box and input_box show them.
    test_support::when_modal_shown([&](QWidget* box) {
      check("message_box", box);
      static_cast<QDialog*>(box)->accept();
    });
    message_box(QStringLiteral("为此姓名的员工已经添加过"), QString(), kIconWarning);
    test_support::when_modal_shown([&](QWidget* box) {
      check("input_box", box);
      static_cast<QDialog*>(box)->reject();
    });
    QString typed;
    input_box(QStringLiteral("输入列标题："), QString(), QStringLiteral("加班"), kInputText, typed);
  }

  UpdateSession update_session;  // outlives the update window
};

TEST_F(SkinContrast, EveryWindowsTextIsReadableUnderEverySkin) {
  for (int skin = 1; skin <= kBuiltinSkinCount; ++skin) {
    apply_skin_number(skin);
    each_window([&](const char* name, QWidget* window) {
      const QStringList bad = unreadable(window);
      EXPECT_TRUE(bad.isEmpty()) << "skin " << skin << ", " << name << ":\n  "
                                 << bad.join(QStringLiteral("\n  ")).toStdString();
    });
  }
}

// Switching skins while a window is open: a dark one, a light one, a dark one again.
TEST_F(SkinContrast, SwitchingSkinsKeepsAnOpenWindowReadable) {
  apply_skin_number(3);
  QWidget* window = load_window<AddRecordWindow>(nullptr, false, context);
  ASSERT_NE(window, nullptr);
  for (int skin : {5, 3, 14}) {
    apply_skin_number(skin);
    const QStringList bad = unreadable(window);
    EXPECT_TRUE(bad.isEmpty()) << "skin " << skin << ":\n  "
                               << bad.join(QStringLiteral("\n  ")).toStdString();
  }
}

}  // namespace
}  // namespace vn
