# Hours entry and the choice box: window-free rules and statements, then the windows.
add_library(vn_hours_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/add_hours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choice_box.cpp)
target_include_directories(vn_hours_logic PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_hours_logic PUBLIC vn_sheet_schema vn_db vn_text)

add_library(vn_hours STATIC
  ${CMAKE_CURRENT_LIST_DIR}/choice_box_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choice_box_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/add_hours_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_hours_window.ui)
target_include_directories(vn_hours PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_hours PUBLIC vn_hours_logic vn_dialogs_logic vn_globals vn_profile vn_ui
                      Qt6::Widgets)
set_target_properties(vn_hours PROPERTIES AUTOMOC ON AUTOUIC ON)
