// The year, month and day combos of the windows that ask for a date.
#pragma once

class QComboBox;

namespace vn {

// The editable year, month and day combos: an empty item, then 2011-2015, 1-12 and 1-31.
// A typed text stays only the combo's text; the lists do not grow.
void fill_date_combos(QComboBox* year, QComboBox* month, QComboBox* day);

}  // namespace vn
