# Read by cpack (CPACK_PROJECT_CONFIG_FILE, written by the top CMakeLists.txt
# with ZUNO_ELF_FILES and ZUNO_SHLIBDEPS_DIR): the package's Depends, by
# dpkg-shlibdeps from the programs and the sound module it ships. CPack's
# own scan would do the same but also add ldconfig calls to postinst and
# postrm for any library under /usr/lib, and the sound module is no public
# library.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)  # cpack reads this with none set
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZUNO_SHLIBDEPS dpkg-shlibdeps REQUIRED)
  # It wants a source package around it.
  file(REMOVE_RECURSE "${ZUNO_SHLIBDEPS_DIR}")
  file(MAKE_DIRECTORY "${ZUNO_SHLIBDEPS_DIR}/debian")
  file(WRITE "${ZUNO_SHLIBDEPS_DIR}/debian/control" "")
  execute_process(COMMAND ${ZUNO_SHLIBDEPS} -O ${ZUNO_ELF_FILES}
    WORKING_DIRECTORY "${ZUNO_SHLIBDEPS_DIR}"
    OUTPUT_VARIABLE found ERROR_VARIABLE problems RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT found MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for ${ZUNO_ELF_FILES}:\n${problems}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
cmake_policy(POP)
