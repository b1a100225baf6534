# Packages made by CPack from the install rules: a Debian package and a
# tarball of the installed tree on Linux, a zip on Windows.
set(CPACK_PACKAGE_NAME tihedus)
set(CPACK_PACKAGE_VENDOR "tihedus developers")
set(CPACK_PACKAGE_CONTACT "tihedus developers <tihedus@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "population-density report for a list of countries")
set(CPACK_PACKAGE_DESCRIPTION
"tihedus reads a country file (tihedus FILE; without FILE, ValdoraRiigid.xml
two directory levels above the directory it is started in) and writes a
report on standard output: the average population density of all the
countries (their total population over their total area), then every country
ordered by the distance of its density from that average, smallest first.

Every number is an IEEE single-precision value rounded once from its exact
result, printed in the same six-digit notation on every platform, and
countries with equal differences come in a fixed, documented order, so the
report is the same bytes wherever it is made.

tihedus-check reads a country file exactly as tihedus does and says, line
by line, where it departs from the layout of the sample file and how the
report reads it there.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps manual pages gzipped, and a changelog of its own format.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
# The date of the Debian changelog entry: the release date.
set(CPACK_TIHEDUS_RELEASE_DATE "Sun, 20 Dec 2026 00:00:00 +0000")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
include(CPack)
