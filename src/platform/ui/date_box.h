// The date box: a date and time picker that shows the current date and time when its window
// opens (it is made with the window), unless code gives it another.
#pragma once

#include <QDateTimeEdit>

namespace vn {

class DateBox : public QDateTimeEdit {
 public:
  explicit DateBox(QWidget* parent = nullptr);

  // As an OLE Automation date-time.
  double date_time_value() const;
  // Out-of-range values are refused and leave the box as it was.
  bool set_date_time_value(double value);
};

// For a plain QDateTimeEdit from a window definition: the clock's current date and time.
void show_current_date_time(QDateTimeEdit* box);

}  // namespace vn
