# The about and usage-instructions windows.
add_library(vn_about_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.ui)
target_include_directories(vn_about_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_about_windows PUBLIC vn_ui Qt6::Widgets)
set_target_properties(vn_about_windows PROPERTIES AUTOMOC ON AUTOUIC ON)
