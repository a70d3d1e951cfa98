# Libraries that the program carries in its data and maps with its own loader.

# The script that writes a file's bytes as a C++ source (see embed_bytes.cmake).
set(VN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake)

# Settings for a library that the program's own loader maps: no sanitizer (its runtime cannot see
# code the system loader did not map), only the exports asked for, every import bound at load time,
# no symbol or debug tables beyond the dynamic ones the loader reads (nothing could use them), and
# nothing of Qt's generators beside the module's own sources.
function(vn_loadable_module target)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -Wall -Wextra -fvisibility=hidden)
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS
    -Wl,-z,now -Wl,-z,relro -Wl,-z,noexecstack -Wl,--no-undefined -Wl,--strip-all)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# vn_embed_module(<static library> <module target> <name> [<sources...>]): compiles the built
# module's bytes, and the sources given, into <static library>, which offers vn::<name>_bytes()
# and vn::<name>_size() (see embedded_ziplib.h).
function(vn_embed_module library module name)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_bytes.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=$<TARGET_FILE:${module}> -DOUTPUT=${source} -DNAME=${name}
            -P ${VN_EMBED_SCRIPT}
    DEPENDS ${module} ${VN_EMBED_SCRIPT}
    COMMENT "Embedding ${module} as ${name}"
    VERBATIM)
  vn_add_library(${library} WINDOW_FREE ${source} ${ARGN})
endfunction()
