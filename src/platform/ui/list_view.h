// List view operations the windows use, over QListWidget (a plain list) and QTreeWidget (a
// report view with a column title). Indexes count from 0.
#pragma once

#include <QString>
#include <vector>

class QListWidget;
class QTreeWidget;

namespace vn {

int list_view_count(const QListWidget* list);
// Empty for an index outside the list.
QString list_view_text(const QListWidget* list, int index);
// The indexes of all selected items, in list order.
std::vector<int> list_view_selected(const QListWidget* list);
// Appends an item; returns its index.
int list_view_append(QListWidget* list, const QString& text);

int list_view_count(const QTreeWidget* list);
QString list_view_text(const QTreeWidget* list, int index);
std::vector<int> list_view_selected(const QTreeWidget* list);
int list_view_append(QTreeWidget* list, const QString& text);

}  // namespace vn
