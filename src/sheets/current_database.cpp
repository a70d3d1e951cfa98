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

void list_open_database_tables(AttendanceDb& db, const std::string& current_database_path,
                               const std::string& settings_path, std::vector<std::string>& tables) {
  // Closing the connection to list would lose it whenever the password is not remembered.
  if (db.is_open() && db.open_path() == current_database_path) {
    list_catalog_tables(current_database_path, tables, db.open_password());
    return;
  }
  std::string password;  // empty: the one remembered for the file is used
  list_current_database_tables(db, current_database_path, settings_path, tables, password);
}

}  // namespace vn
