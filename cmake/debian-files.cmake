# Run by CPack in its staging tree before each package is made. For the
# Debian package only: the manual page is gzipped, and Debian's changelog,
# in its own format, is written beside the project's CHANGELOG.md.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nf "${root}/share/man/man1/tihedus.1" COMMAND_ERROR_IS_FATAL ANY)
set(changelog "${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
file(WRITE "${changelog}"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_PACKAGE_VERSION}: see CHANGELOG.md.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${CPACK_TIHEDUS_RELEASE_DATE}\n")
execute_process(COMMAND ${GZIP} -9nf "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
