# Print preview, printing and the .xlsx export of the main grid.
add_library(vn_grid_export STATIC ${CMAKE_CURRENT_LIST_DIR}/print_export.cpp)
target_include_directories(vn_grid_export PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_grid_export PUBLIC vn_gridview vn_ui vn_xlsx Qt6::Widgets Qt6::PrintSupport)
set_target_properties(vn_grid_export PROPERTIES AUTOMOC ON)
