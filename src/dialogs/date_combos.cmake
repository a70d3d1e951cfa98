# The date combos shared by the record, query and wage windows.
add_library(vn_date_combos STATIC ${CMAKE_CURRENT_LIST_DIR}/date_combos.cpp)
target_include_directories(vn_date_combos PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_date_combos PUBLIC Qt6::Widgets)
