# Install rules and the Debian package.
#
#   make package      (or: cmake --build build --target package)
#
# writes build/oglavlenie_<version>_<arch>.deb: both programs in /usr/bin, the
# window's menu entry and icon, the README and the sample archive.

include(GNUInstallDirs)

# The version the programs print (--version, the window's About box): one
# header made from project()'s version, seen by the front ends only.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/ogl_version.h @ONLY)
foreach(target ogl_cli oglavlenie-cli ogl_gui oglavlenie test_gui)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  endif()
endforeach()

set(OGL_DATA ${CMAKE_SOURCE_DIR}/data)
foreach(program oglavlenie-cli oglavlenie)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET oglavlenie)
  install(FILES ${OGL_DATA}/oglavlenie.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OGL_DATA}/oglavlenie.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${OGL_DATA}/oglavlenie.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()
set(OGL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/oglavlenie)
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
set(CPACK_PACKAGE_CONTACT "oglavlenie developers <oglavlenie@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contents, indexes and navigation of a digitised magazine archive")
set(CPACK_PACKAGE_DESCRIPTION
    "Gathers the tables of contents of a magazine's issues from spreadsheet workbooks (.xls, .xlsx) \
into one contents workbook, checks every row, indexes authors and rubrics and writes the \
archive's navigation: bookmarks files, cumulative contents, author index and rubricator. \
A Qt window (oglavlenie) and a command line (oglavlenie-cli).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY oglavlenie)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${OGL_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${OGL_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc | gnumeric, chromium, djvulibre-bin, pdf2djvu")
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
