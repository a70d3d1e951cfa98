/*
 * Translates between the picker's calendar fields and the program's date-time number, with
 * DateTimeParts as the step between them in both directions. Values are carried in whole seconds.
 */
#include "platform/ui/date_box.h"

#include "platform/text/clock.h"
#include "platform/text/text.h"

namespace vn {
namespace {

QDateTime to_qt(const DateTimeParts& p) {
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateTimeEdit(parent) {
  setDisplayFormat(QStringLiteral("yyyy年M月d日"));
  setCalendarPopup(true);
  show_current_date_time(this);
}

double DateBox::date_time_value() const {
  const QDateTime dt = dateTime();
  DateTimeParts p;
  p.year = dt.date().year();
  p.month = dt.date().month();
  p.day = dt.date().day();
  p.hour = dt.time().hour();
  p.minute = dt.time().minute();
  p.second = dt.time().second();
  // Stays the result if the conversion refuses the parts, since it then leaves value untouched.
  double value = kMinDateTime;
  date_time_from_parts(p, value);
  return value;
}

bool DateBox::set_date_time_value(double value) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(value >= kMinDateTime && value <= kMaxDateTime)) return false;
  setDateTime(to_qt(date_time_to_parts(value)));
  return true;
}

void show_current_date_time(QDateTimeEdit* box) { box->setDateTime(to_qt(clock_now())); }

}  // namespace vn
