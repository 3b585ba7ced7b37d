# Install rules and the Debian package.
#
#   make package      (or: cmake --build build --target package)
#
# writes build/oglavlenie_<version>-<revision>_<arch>.deb: both programs in
# /usr/bin with their manual pages (cmake/manpages.cmake), the window's menu
# entry, icon and AppStream metadata, the README, the copyright file, the
# changelogs and the sample archive. `make install` installs the same under
# its prefix.

include(GNUInstallDirs)

# The version the programs print (--version, the window's About box): one
# header made from project()'s version, seen by the front ends only.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/ogl_version.h @ONLY)
foreach(target ogl_cli oglavlenie-cli ogl_gui oglavlenie test_gui)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  endif()
endforeach()

# The release date of the version: its heading "## <version> (YYYY-MM-DD)" in
# CHANGELOG.md, shown by the manual pages and the AppStream metadata. A
# version without its entry stops the configuration, so the changelogs keep
# step with project().
set(OGL_CHANGELOG ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OGL_CHANGELOG})
file(STRINGS ${OGL_CHANGELOG} OGL_RELEASE_HEADINGS REGEX "^## ")
set(OGL_RELEASES)
foreach(heading ${OGL_RELEASE_HEADINGS})
  if(NOT heading MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    message(FATAL_ERROR "CHANGELOG.md: heading '${heading}' is not '## VERSION (YYYY-MM-DD)'")
  endif()
  list(APPEND OGL_RELEASES "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  if(CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    set(OGL_RELEASE_DATE ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT OGL_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md has no entry '## ${PROJECT_VERSION} (YYYY-MM-DD)' for the version of project()")
endif()

set(OGL_MAINTAINER "oglavlenie developers <oglavlenie@users.noreply.github.com>")
# The Debian revision of the package: 1 for each new version of project().
set(OGL_DEB_REVISION 1)

set(OGL_DATA ${CMAKE_SOURCE_DIR}/data)
set(OGL_GEN ${CMAKE_BINARY_DIR}/packaging)
set(OGL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/oglavlenie)
foreach(program oglavlenie-cli oglavlenie)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
set(OGL_METAINFO ${OGL_GEN}/io.github.oglavlenie.oglavlenie.metainfo.xml)
configure_file(${OGL_DATA}/io.github.oglavlenie.oglavlenie.metainfo.xml.in ${OGL_METAINFO} @ONLY)
if(TARGET oglavlenie)
  install(FILES ${OGL_DATA}/oglavlenie.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OGL_DATA}/oglavlenie.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${OGL_DATA}/oglavlenie.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  install(FILES ${OGL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/manpages.cmake)

# The changelogs, compressed as Debian keeps them (gzip -9n: no name, no
# time, so the same text gives the same bytes): CHANGELOG.md as changelog.gz,
# and the package's own changelog.Debian.gz, one entry per release of
# CHANGELOG.md, newest first, dated with its release date.
set(OGL_DEB_CHANGELOG "")
foreach(release ${OGL_RELEASES})
  string(REGEX MATCH "^([^=]+)=(.+)$" _ ${release})
  set(version ${CMAKE_MATCH_1})
  execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00"
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND OGL_DEB_CHANGELOG
         "oglavlenie (${version}-${OGL_DEB_REVISION}) unstable; urgency=medium\n\n"
         "  * Package of release ${version}; its changes are in changelog.gz.\n\n"
         " -- ${OGL_MAINTAINER}  ${date}\n\n")
endforeach()
string(STRIP "${OGL_DEB_CHANGELOG}" OGL_DEB_CHANGELOG)
file(WRITE ${OGL_GEN}/changelog.Debian "${OGL_DEB_CHANGELOG}\n")
foreach(pair "${OGL_CHANGELOG}=changelog" "${OGL_GEN}/changelog.Debian=changelog.Debian")
  string(REGEX MATCH "^([^=]+)=(.+)$" _ ${pair})
  execute_process(COMMAND gzip -9nc INPUT_FILE ${CMAKE_MATCH_1} OUTPUT_FILE ${OGL_GEN}/${CMAKE_MATCH_2}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${OGL_GEN}/${CMAKE_MATCH_2}.gz DESTINATION ${OGL_DOC_DIR})
endforeach()
install(FILES ${OGL_DATA}/debian/copyright DESTINATION ${OGL_DOC_DIR})
install(FILES ${OGL_DATA}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME oglavlenie)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${OGL_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${OGL_DOC_DIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/archive/ DESTINATION ${OGL_DOC_DIR}/examples/archive)

# The Debian package. Its library dependencies are read from the programs
# (dpkg-shlibdeps); the outside tools some steps use are suggested.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE OGL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT OGL_DEB_ARCH)
  set(OGL_DEB_ARCH amd64)
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oglavlenie)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OGL_DEB_REVISION})
set(CPACK_PACKAGE_CONTACT "${OGL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contents, indexes and navigation of a digitised magazine archive")
# One line of the control file's description per line here: under 80
# characters each (lintian).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Gathers the tables of contents of a magazine's issues from spreadsheet"
  "workbooks (.xls, .xlsx) into one contents workbook, checks every row,"
  "indexes authors and rubrics and writes the archive's navigation: bookmarks"
  "files, cumulative contents, author index, rubricator and archive outline."
  ""
  "Publishes the archive in DjVu: the bookmarks become the outlines of the"
  "issues' DjVu files, and the archive pages become DjVu files with their"
  "links and outline (with djvulibre-bin, pdf2djvu and chromium)."
  ""
  "A Qt window (oglavlenie) and a command line (oglavlenie-cli); both speak"
  "Russian.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY oglavlenie)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${OGL_DEB_ARCH})
set(OGL_DEB_VERSION ${PROJECT_VERSION}-${OGL_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_NAME}_${OGL_DEB_VERSION}_${OGL_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzip is loaded with dlopen, so dpkg-shlibdeps does not see it: its
# dependency is the one its own shlibs file states ("libzip4 (>= 1.7.3)").
set(OGL_LIBZIP_DEPENDS "")
find_program(OGL_DPKG_QUERY dpkg-query)
if(OGL_DPKG_QUERY)
  get_filename_component(ogl_libzip_dir ${OGL_LIBZIP_FILE} DIRECTORY)
  execute_process(COMMAND ${OGL_DPKG_QUERY} -S ${ogl_libzip_dir}/${OGL_LIBZIP_SONAME}
                  OUTPUT_VARIABLE ogl_libzip_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" ogl_libzip_package "${ogl_libzip_owner}")
  if(ogl_libzip_package)
    file(GLOB ogl_libzip_shlibs /var/lib/dpkg/info/${ogl_libzip_package}.shlibs
         /var/lib/dpkg/info/${ogl_libzip_package}:*.shlibs)
    if(ogl_libzip_shlibs)
      list(GET ogl_libzip_shlibs 0 ogl_libzip_shlibs)
      file(STRINGS ${ogl_libzip_shlibs} ogl_libzip_shlibs_line REGEX "^libzip ")
      string(REGEX REPLACE "^libzip [^ ]+ " "" OGL_LIBZIP_DEPENDS "${ogl_libzip_shlibs_line}")
    else()
      set(OGL_LIBZIP_DEPENDS ${ogl_libzip_package})
    endif()
  endif()
endif()
if(OGL_LIBZIP_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, ${OGL_LIBZIP_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc | gnumeric, chromium-headless-shell | chromium, djvulibre-bin, pdf2djvu")
include(CPack)

# The package installs and runs: unpacked into a scratch folder, the
# installed oglavlenie-cli gives its version and collects the sample archive.
# The package is made by the test itself (cpack on the built tree), so it
# runs in a clean checkout's `make test` too. Not under the sanitizers.
find_program(OGL_DPKG_DEB dpkg-deb)
if(OGL_DPKG_DEB AND NOT OGL_SANITIZE AND NOT OGL_FUZZ AND TARGET oglavlenie-cli)
  set(OGL_PACKAGE_TEST_DIR ${CMAKE_BINARY_DIR}/package-test)
  add_test(NAME package.build
           COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR
                   ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${OGL_PACKAGE_TEST_DIR})
  set_tests_properties(package.build PROPERTIES FIXTURES_SETUP ogl_package TIMEOUT 600)
  add_test(NAME package.install_and_run
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh
                   ${OGL_PACKAGE_TEST_DIR}/${CPACK_DEBIAN_FILE_NAME} ${PROJECT_VERSION}
                   ${OGL_PACKAGE_TEST_DIR}/root)
  set_tests_properties(package.install_and_run PROPERTIES FIXTURES_REQUIRED ogl_package TIMEOUT 300)
endif()
