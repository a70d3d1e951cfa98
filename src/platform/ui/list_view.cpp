/*
 * Offers the same count, text, selection and append operations over two Qt widgets, each pair
 * written alike. For the tree, only top-level items count as rows and column 0 supplies the text.
 */
#include "platform/ui/list_view.h"

#include <QListWidget>
#include <QTreeWidget>

namespace vn {

int list_view_count(const QListWidget* list) { return list->count(); }

QString list_view_text(const QListWidget* list, int index) {
  // item() gives null for an index outside the list, which becomes an empty text.
  const QListWidgetItem* item = list->item(index);
  return item ? item->text() : QString();
}

std::vector<int> list_view_selected(const QListWidget* list) {
  std::vector<int> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(i);
  return out;
}

int list_view_append(QListWidget* list, const QString& text) {
  list->addItem(text);
  return list->count() - 1;
}

int list_view_count(const QTreeWidget* list) { return list->topLevelItemCount(); }

QString list_view_text(const QTreeWidget* list, int index) {
  const QTreeWidgetItem* item = list->topLevelItem(index);
  return item ? item->text(0) : QString();
}

std::vector<int> list_view_selected(const QTreeWidget* list) {
  std::vector<int> out;
  // Walking by index yields list order, whatever order the user selected in.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) out.push_back(i);
  return out;
}

int list_view_append(QTreeWidget* list, const QString& text) {
  // The tree takes ownership of the new item.
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
  return list->topLevelItemCount() - 1;
}

}  // namespace vn
