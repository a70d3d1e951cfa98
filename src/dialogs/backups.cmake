# The restore-backup window and the main menu's database copy.
add_library(vn_backup_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/restore_backup_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restore_backup_window.ui)
target_include_directories(vn_backup_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_backup_window PUBLIC vn_backups vn_dialogs vn_ui Qt6::Widgets)
set_target_properties(vn_backup_window PROPERTIES AUTOMOC ON AUTOUIC ON)
