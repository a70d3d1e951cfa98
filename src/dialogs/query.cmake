# The query window and its window-free core.
add_library(vn_query_core STATIC ${CMAKE_CURRENT_LIST_DIR}/query_core.cpp)
target_include_directories(vn_query_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_query_core PUBLIC vn_sheet_schema vn_context vn_text)

add_library(vn_query_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/query_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_window.ui)
target_include_directories(vn_query_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_query_window PUBLIC vn_query_core vn_date_combos vn_ui Qt6::Widgets)
set_target_properties(vn_query_window PROPERTIES AUTOMOC ON AUTOUIC ON)
