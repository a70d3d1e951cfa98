/*
 * Converts a field to text or a number according to its kind, so callers need not test the kind
 * first.
 */
#include "platform/db/field_value.h"

#include <cmath>
#include <limits>

#include "platform/text/text.h"

namespace vn {

std::string FieldValue::to_text() const {
  switch (kind) {
    case FieldKind::float64:
      return number_to_text(number);
    case FieldKind::float32:
      // Narrowing restores the exact 32-bit value that was widened into number.
      return float_to_text(static_cast<float>(number));
    case FieldKind::int32:
      return std::to_string(static_cast<std::int32_t>(number));
    case FieldKind::text:
      return text;
    case FieldKind::empty:
      break;
  }
  return {};
}

double FieldValue::to_double() const {
  if (is_number()) return number;
  if (kind == FieldKind::text) return text_to_number(text);
  return 0;
}

std::int32_t FieldValue::to_int() const {
  const double v = std::trunc(to_double());
  // The negated comparison also catches NaN, which gives the minimum; -7.9 gives -7 and 3e9 gives
  // 2147483647.
  if (!(v >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace vn
