# The grid's stored appearance and the cell-property rules (window-free), and the two windows
# that change them.
add_library(vn_grid_appearance STATIC
  ${CMAKE_CURRENT_LIST_DIR}/grid_appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_properties.cpp)
target_include_directories(vn_grid_appearance PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_grid_appearance PUBLIC vn_gridmodel vn_profile vn_globals vn_text)

add_library(vn_grid_appearance_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/colour_picker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_appearance_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_appearance_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/cell_properties_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_properties_window.ui)
target_include_directories(vn_grid_appearance_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_grid_appearance_windows PUBLIC vn_grid_appearance vn_ui Qt6::Widgets)
set_target_properties(vn_grid_appearance_windows PROPERTIES AUTOMOC ON AUTOUIC ON)
