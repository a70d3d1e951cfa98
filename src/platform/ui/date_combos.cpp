/*
 * Fills three combos with an empty item at index 0 and then consecutive numbers.
 */
#include "platform/ui/date_combos.h"

#include <QComboBox>

namespace vn {
namespace {

void add_numbered_items(QComboBox* combo, int first, int last) {
  combo->addItem(QString());
  // Index i holds first + i - 1, so year index 3 is 2013.
  for (int n = first; n <= last; ++n) combo->addItem(QString::number(n));
  combo->setInsertPolicy(QComboBox::NoInsert);
}

}  // namespace

void fill_date_combos(QComboBox* year, QComboBox* month, QComboBox* day) {
  add_numbered_items(year, 2011, 2015);
  add_numbered_items(month, 1, 12);
  add_numbered_items(day, 1, 31);
}

}  // namespace vn
