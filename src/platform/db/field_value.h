// One field of a record, in its column's own type.
#pragma once

#include <cstdint>
#include <string>

namespace vn {

enum class FieldKind : std::uint8_t {
  empty,    // NULL, or a position or name that does not exist
  float64,  // DOUBLE
  float32,  // REAL
  int32,    // INTEGER, the counter
  text,     // VARCHAR
};

struct FieldValue {
  FieldKind kind = FieldKind::empty;
  double number = 0;  // every number kind, widened without loss
  std::string text;   // the text kind only

  bool is_empty() const { return kind == FieldKind::empty; }
  bool is_number() const {
    return kind == FieldKind::float64 || kind == FieldKind::float32 || kind == FieldKind::int32;
  }
  // "%.13g" for 64-bit values, "%.6g" for 32-bit values, decimal for integers; empty for none.
  std::string to_text() const;
  // A 32-bit value widened; a text by the shared text-to-number rule; 0 for none.
  double to_double() const;
  float to_float() const { return static_cast<float>(to_double()); }
  // Truncated toward zero.
  std::int32_t to_int() const;
};

}  // namespace vn
