# The record-entry and delete-records windows.
add_library(vn_record_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/add_record_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_record_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/delete_records_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delete_records_window.ui)
target_include_directories(vn_record_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_record_windows PUBLIC vn_records vn_date_combos vn_ui Qt6::Widgets)
set_target_properties(vn_record_windows PROPERTIES AUTOMOC ON AUTOUIC ON)
