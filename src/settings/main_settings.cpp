#include "settings/main_settings.h"

#include <array>
#include <utility>

#include "platform/profile/profile.h"

namespace vn {
namespace {

struct KeyWithDefault {
  std::string_view key;
  std::string_view default_value;
};

KeyWithDefault hours_key(RememberedHoursBox box) {
  switch (box) {
    case RememberedHoursBox::regular_hours:
      return {kKeyRegularHours, kDefaultRegularHours};
    case RememberedHoursBox::overtime_hours:
      return {kKeyOvertimeHours, kDefaultOvertimeHours};
    case RememberedHoursBox::pieces:
      return {kKeyPieces, kDefaultPieces};
    case RememberedHoursBox::leave_hours:
      break;
  }
  return {kKeyLeaveHours, kDefaultLeaveHours};
}

struct WageRateKey {
  std::string WageRateTexts::*text;
  std::string_view key;
  std::string_view default_value;
};

// In the order the wage window writes them when it closes.
constexpr std::array<WageRateKey, 7> kWageRateKeys = {{
    {&WageRateTexts::overtime_rate, kKeyOvertimeRate, kDefaultOvertimeRate},
    {&WageRateTexts::regular_rate, kKeyRegularRate, kDefaultRegularRate},
    {&WageRateTexts::absence_deduction, kKeyAbsenceDeduction, kDefaultAbsenceDeduction},
    {&WageRateTexts::late_deduction, kKeyLateDeduction, kDefaultLateDeduction},
    {&WageRateTexts::piece_price, kKeyPiecePrice, kDefaultPiecePrice},
    {&WageRateTexts::piece_unit, kKeyPieceUnit, kDefaultPieceUnit},
    {&WageRateTexts::leave_deduction, kKeyLeaveDeduction, kDefaultLeaveDeduction},
}};

}  // namespace

std::string read_current_database(const std::string& settings_path, std::string_view default_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeyCurrentDatabase, default_path);
}

bool write_current_database(const std::string& settings_path, std::string_view path) {
  return ini_write(settings_path, kSectionPeizhi, kKeyCurrentDatabase, path);
}

std::string read_current_sheet(const std::string& settings_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeyCurrentSheet);
}

bool write_current_sheet(const std::string& settings_path, std::string_view table) {
  return ini_write(settings_path, kSectionPeizhi, kKeyCurrentSheet, table);
}

std::string read_skin_number(const std::string& settings_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeySkin, kDefaultSkinNumber);
}

bool write_skin_number(const std::string& settings_path, int number) {
  return ini_write(settings_path, kSectionPeizhi, kKeySkin, std::to_string(number));
}

std::string read_hours_box(const std::string& settings_path, RememberedHoursBox box) {
  const KeyWithDefault k = hours_key(box);
  return ini_read(settings_path, kSectionPeizhi, k.key, k.default_value);
}

bool write_hours_box(const std::string& settings_path, RememberedHoursBox box,
                     std::string_view text) {
  return ini_write(settings_path, kSectionPeizhi, hours_key(box).key, text);
}

WageRateTexts read_wage_rates(const std::string& settings_path) {
  WageRateTexts rates;
  for (const WageRateKey& k : kWageRateKeys)
    rates.*k.text = ini_read(settings_path, kSectionPeizhi, k.key, k.default_value);
  return rates;
}

bool write_wage_rates(const std::string& settings_path, const WageRateTexts& rates) {
  // Every key is attempted even after a failed one, as each is its own write.
  bool ok = true;
  for (const WageRateKey& k : kWageRateKeys)
    ok &= ini_write(settings_path, kSectionPeizhi, k.key, rates.*k.text);
  return ok;
}

}  // namespace vn
