/*
 * Checks what a date box, two kinds of list and Qt's own texts and dialogs show under the Chinese
 * set-up. The clock is shared by the whole process, so the date test fixes it just long enough to
 * make its box. The locale test dates one file in a new folder, starts a separate probe program
 * with a chosen environment and compares the first four lines it prints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "platform/text/clock.h"
#include "platform/ui/chinese_ui.h"
#include "platform/ui/date_box.h"
#include "platform/ui/list_view.h"

namespace vn {
namespace {

TEST(DateBox, ShowsTheClocksDateAndTimeWhenMade) {
  clock_set(DateTimeParts{2024, 5, 3, 14, 25, 6});
  DateBox box;
  // The fixed time is dropped before the first check; the box must keep the time it read when it
  // was made.
  clock_set(std::nullopt);
  EXPECT_EQ(box.dateTime(), QDateTime(QDate(2024, 5, 3), QTime(14, 25, 6)));
  double expected = 0;
  ASSERT_TRUE(date_time_from_parts(DateTimeParts{2024, 5, 3, 14, 25, 6}, expected));
  EXPECT_DOUBLE_EQ(box.date_time_value(), expected);

  // The value counts days from 1899-12-30 with the time as the fraction: 43407 is 2018-11-03 and
  // .5 is noon.
  EXPECT_TRUE(box.set_date_time_value(43407.5));  // 2018-11-03 12:00
  EXPECT_EQ(box.dateTime(), QDateTime(QDate(2018, 11, 3), QTime(12, 0)));
  // A value past the top of the range is refused and must leave the earlier date standing.
  EXPECT_FALSE(box.set_date_time_value(kMaxDateTime + 1));
  EXPECT_EQ(box.date(), QDate(2018, 11, 3));
}

template <class List>
void check_list_view() {
  List list;
  list.setSelectionMode(QAbstractItemView::MultiSelection);
  for (const char* name : {"张三", "李四", "王五", "赵六"})
    list_view_append(&list, QString::fromUtf8(name));
  EXPECT_EQ(list_view_count(&list), 4);
  EXPECT_EQ(list_view_text(&list, 2), QStringLiteral("王五"));
  EXPECT_EQ(list_view_text(&list, 4), QString());
  EXPECT_EQ(list_view_text(&list, -1), QString());
  EXPECT_TRUE(list_view_selected(&list).empty());
  const auto select = [&](int row) {
    list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
  };
  // Rows are selected in the order 3, 0, 2, so a result in click order would fail the check.
  select(3);
  select(0);
  select(2);
  EXPECT_EQ(list_view_selected(&list), (std::vector<int>{0, 2, 3})) << "in list order";
}

TEST(ListView, CountTextSelectionAndAppend) {
  check_list_view<QListWidget>();
  check_list_view<QTreeWidget>();
}

TEST(ChineseUi, QtsOwnTextsAndTheFontAreChinese) {
  ASSERT_TRUE(install_chinese_ui(*qApp));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_EQ(QApplication::font().family(), QStringLiteral("WenQuanYi Micro Hei"));
}

// Qt's file dialog dates its files in the system locale; a process started under the C locale
// shows them in Chinese all the same, and hands the environment on as it found it.
TEST(ChineseUi, QtsOwnDialogsDateInChineseUnderTheCLocale) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(QStringLiteral("一月.kqb")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QDateTime modified(QDate(2026, 12, 31), QTime(9, 5));
  // setFileTime needs an open file, and nothing is written afterwards that would move the time on.
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  file.close();

  // One run sets LC_ALL to C, the other removes it and leaves LANG and the rest to ask for C. An
  // unset variable prints as an empty line, which equals the empty string of the second run.
  for (const char* all : {"C", ""}) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LC_TIME", "LC_MESSAGES", "LANGUAGE"})
      environment.insert(QString::fromLatin1(name), QStringLiteral("C"));
    if (*all)
      environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(all));
    else
      environment.remove(QStringLiteral("LC_ALL"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VN_LOCALE_PROBE), {folder.path()});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
    // A full run ends in a newline and so splits into five pieces, the last one empty.
    ASSERT_GE(lines.size(), 4) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("zh_CN"));
    EXPECT_EQ(lines[1], QStringLiteral("zh_CN"));
    EXPECT_EQ(lines[2], QString::fromLatin1(all)) << "the environment is left as it was";
    EXPECT_EQ(lines[3],
              QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
  }
}

}  // namespace
}  // namespace vn
