# Free-table editing and cell arithmetic of the main grid: window-free, messages and input through
# GridPrompts. The main window's side (modal prompts, the title-row editor) is a thin Qt library.
add_library(vn_free_table STATIC
  ${CMAKE_CURRENT_LIST_DIR}/free_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_arithmetic.cpp)
target_include_directories(vn_free_table PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_free_table PUBLIC vn_records vn_gridmodel vn_text)

add_library(vn_free_table_ui STATIC ${CMAKE_CURRENT_LIST_DIR}/free_table_ui.cpp)
target_include_directories(vn_free_table_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_free_table_ui PUBLIC vn_free_table vn_gridview vn_ui Qt6::Widgets)
