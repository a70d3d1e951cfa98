# The loader of library images held in memory (window-free), and the start-up step that maps the
# embedded zip library with it.
add_library(vn_loader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dll_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dll_loader.cpp)
target_include_directories(vn_loader PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vn_loader PUBLIC ${CMAKE_DL_LIBS})

add_library(vn_zip_library_loader STATIC ${CMAKE_CURRENT_LIST_DIR}/embedded_zip_library.cpp)
target_link_libraries(vn_zip_library_loader PUBLIC vn_loader vn_globals vn_embedded_ziplib)
