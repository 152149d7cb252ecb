# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files the package is about
# to hold, with ZUNO_STRIP and ZUNO_LINTIAN_OVERRIDES from
# CPACK_PROJECT_CONFIG_FILE: what belongs to the Debian package only, not
# to an installation with cmake --install.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)  # cpack reads this with none set
foreach(root IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  # Stripped as dh_strip strips: the compiler's notes go too.
  file(GLOB programs "${root}/usr/bin/*")
  file(GLOB modules "${root}/usr/lib/zuno/*.so")
  foreach(kind programs modules)
    set(how --remove-section=.comment --remove-section=.note)
    if(kind STREQUAL "modules")
      list(APPEND how --strip-unneeded)
    endif()
    foreach(elf IN LISTS ${kind})
      execute_process(COMMAND ${ZUNO_STRIP} ${how} ${elf} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "cannot strip ${elf}")
      endif()
    endforeach()
  endforeach()
  # Not file(INSTALL), which would put DESTDIR before the staging folder.
  file(MAKE_DIRECTORY "${root}/usr/share/lintian/overrides")
  file(COPY_FILE "${ZUNO_LINTIAN_OVERRIDES}" "${root}/usr/share/lintian/overrides/zuno")
endforeach()
cmake_policy(POP)
