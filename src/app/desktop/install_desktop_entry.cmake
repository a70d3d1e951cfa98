# Run by `cmake --install`: writes the desktop entry, which names the installed program by its
# absolute path, so it is made with the prefix the install is given.
set(VN_PROGRAM_FOLDER "${CMAKE_INSTALL_PREFIX}/vornetic")
set(VN_PROGRAM "${VN_PROGRAM_FOLDER}/vornetic")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/applications/vornetic.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/vornetic.desktop.in" "${entry}" @ONLY)
