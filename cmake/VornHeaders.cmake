# vn_own_headers(<target> [<folder>])
# A target's headers are included as "<folder>/...", where <folder> is the top folder under src/
# that holds the target (platform, session, sheets, app, ...). Each top folder has an include root
# of its own that shows only that folder, and the target hands it on PUBLIC: code sees the headers
# of its own folder and of the libraries it links, and an include of a layer it does not link (one
# above its own) does not compile.
function(vn_own_headers target)
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  else()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" folder "${relative}")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include_roots/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
