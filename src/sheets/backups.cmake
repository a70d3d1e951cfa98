# Saving a copy of the database, the manual backup and restoring a backup. Window-free; the
# restore window in src/dialogs calls it.
add_library(vn_backups STATIC ${CMAKE_CURRENT_LIST_DIR}/backups.cpp)
target_include_directories(vn_backups PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_backups PUBLIC vn_context vn_sheets vn_settings vn_files)
