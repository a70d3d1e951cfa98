# Records of the bound sheet: cell edits written back, record entry, deletion and clearing.
# Window-free; the record windows in src/dialogs call it.
add_library(vn_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cell_write_back.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_commands.cpp)
target_include_directories(vn_records PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_records PUBLIC vn_sheet_schema vn_context vn_text)
