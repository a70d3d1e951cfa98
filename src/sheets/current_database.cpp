/*
 * Lists the current database's tables while the connection is closed, then reopens it with the
 * given or remembered password.
 */
#include "platform/db/attendance_db.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"

namespace vn {

bool list_current_database_tables(AttendanceDb& db, const std::string& current_database_path,
                                  const std::string& settings_path,
                                  std::vector<std::string>& tables, std::string& password) {
  db.db_close();
  if (password.empty())
    password = read_remembered_password(settings_path, database_base_name(current_database_path));
  // The listing returns true even for a wrong password, so only the open below reports one.
  list_catalog_tables(current_database_path, tables, password);
  return db.db_open(current_database_path, "", password);
}

}  // namespace vn
