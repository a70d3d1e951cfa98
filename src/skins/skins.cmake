# The 15 built-in skins, packed at build time from the style sheet template and one palette per
# skin in builtin/ and carried as bytes in the program; applying skins; the skin menu items.
set(VN_SKIN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/builtin)
set(VN_SKIN_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/builtin)
set(VN_BUILTIN_SKIN_SOURCES)
foreach(n RANGE 1 15)
  if(n LESS 10)
    set(nn 0${n})
  else()
    set(nn ${n})
  endif()
  set(palette ${VN_SKIN_SOURCE_DIR}/skin_${nn}.txt)
  set(skin ${VN_SKIN_BINARY_DIR}/skin_${nn}.she)
  set(source ${VN_SKIN_BINARY_DIR}/builtin_skin_${n}_bytes.cpp)
  add_custom_command(OUTPUT ${skin} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VN_SKIN_BINARY_DIR}
    COMMAND vn_she_pack ${VN_SKIN_SOURCE_DIR}/skin_template.qss ${palette} ${skin}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${skin} -DOUTPUT=${source} -DNAME=builtin_skin_${n}
            -P ${VN_EMBED_SCRIPT}
    DEPENDS vn_she_pack ${VN_SKIN_SOURCE_DIR}/skin_template.qss ${palette} ${VN_EMBED_SCRIPT}
    COMMENT "Packing built-in skin ${n}"
    VERBATIM)
  list(APPEND VN_BUILTIN_SKIN_SOURCES ${source})
endforeach()

add_library(vn_builtin_skins STATIC ${CMAKE_CURRENT_LIST_DIR}/builtin_skins.cpp
  ${VN_BUILTIN_SKIN_SOURCES})
target_include_directories(vn_builtin_skins PUBLIC ${PROJECT_SOURCE_DIR}/src)

# Window-free: the skin numbers and the skin engine's use.
add_library(vn_skins STATIC ${CMAKE_CURRENT_LIST_DIR}/skins.cpp)
target_link_libraries(vn_skins PUBLIC vn_builtin_skins vn_embedded_skinengine vn_loader vn_globals
  vn_text)

add_library(vn_skin_menu STATIC ${CMAKE_CURRENT_LIST_DIR}/skin_menu.cpp)
target_link_libraries(vn_skin_menu PUBLIC vn_skins vn_profile vn_settings vn_ui)
