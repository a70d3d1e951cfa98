# Login, new-sheet and open-sheet windows.
add_library(vn_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/admin_login_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admin_login_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/new_sheet_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_sheet_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/open_sheet_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_sheet_window.ui)
target_include_directories(vn_dialogs PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_dialogs PUBLIC vn_context vn_ui vn_settings vn_sheets Qt6::Widgets)
set_target_properties(vn_dialogs PROPERTIES AUTOMOC ON AUTOUIC ON)
