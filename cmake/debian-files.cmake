# Run by CPack in its staging tree before each package is made. For the
# Debian package only: the tools it needs are there (without dpkg-shlibdeps
# CPack would make a package with no dependencies, and say nothing), the
# manual pages are gzipped, and Debian's changelog, in its own format, is
# written beside the project's CHANGELOG.md.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FILE_COMMAND file)
if(NOT DPKG_SHLIBDEPS OR NOT FILE_COMMAND)
  message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps and file: apt-get install dpkg-dev file")
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(GZIP gzip REQUIRED)
foreach(page tihedus tihedus-check)
  execute_process(COMMAND ${GZIP} -9nf "${root}/share/man/man1/${page}.1" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(changelog "${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
file(WRITE "${changelog}"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_PACKAGE_VERSION}: see CHANGELOG.md.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${CPACK_TIHEDUS_RELEASE_DATE}\n")
execute_process(COMMAND ${GZIP} -9nf "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
