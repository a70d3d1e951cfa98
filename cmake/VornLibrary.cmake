# vn_add_library(<name> [WINDOW_FREE] <sources...>)
# A static library of the program, named after its folder: vn_<folder> for a folder's window-free
# logic, vn_<folder>_windows for its windows. Headers are named from src/, the one include root
# ("sheets/sheet_view.h"); which folder may include which is the table in src/layering.txt, and
# tests/layering_test.cpp holds every #include to it. A WINDOW_FREE library may link no Qt at all
# (checked once every target is known, by vn_check_window_free).
function(vn_add_library name)
  cmake_parse_arguments(L "WINDOW_FREE" "" "" ${ARGN})
  add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(L_WINDOW_FREE)
    set_property(GLOBAL APPEND PROPERTY VN_WINDOW_FREE_LIBRARIES ${name})
  endif()
endfunction()

# Fails the configuration when a WINDOW_FREE library reaches a Qt library through its links,
# naming the library and the link that brings Qt in.
function(vn_check_window_free)
  get_property(libraries GLOBAL PROPERTY VN_WINDOW_FREE_LIBRARIES)
  foreach(library IN LISTS libraries)
    set(seen ${library})
    set(pending ${library})
    while(pending)
      list(POP_FRONT pending target)
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links interface_links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "^Qt[0-9]*::")
          message(FATAL_ERROR "${library} is window-free but links ${link} (through ${target})")
        endif()
        if(TARGET ${link} AND NOT link IN_LIST seen)
          list(APPEND seen ${link})
          list(APPEND pending ${link})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
