# Manual pages oglavlenie(1) and oglavlenie-cli(1), in Russian (man/ru/man1)
# and English (man/man1). man/<program>.<language>.man holds each page with
# placeholders that man/make_manpage.py fills at build time with what the
# built program prints for --help (and each command of oglavlenie-cli, one per
# src/app/cli/cmd_<name>.cpp, for its own --help), so a page cannot tell of
# other options than the program takes. Kept compressed with gzip -9n, as
# Debian keeps them; installed by the package and by `make install`.
#
# Not in the sanitizer and fuzz builds: their programs are for the tests.
if(OGL_SANITIZE OR OGL_FUZZ)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(OGL_GZIP gzip)
if(NOT Python3_Interpreter_FOUND OR NOT OGL_GZIP)
  message(WARNING "python3 or gzip is missing: the manual pages are not made")
  return()
endif()

file(GLOB OGL_CLI_COMMAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/cli/cmd_*.cpp)
set(OGL_CLI_COMMAND_ARGS)
foreach(source ${OGL_CLI_COMMAND_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "^cmd_" "" name ${name})
  list(APPEND OGL_CLI_COMMAND_ARGS --command ${name})
endforeach()

set(OGL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(OGL_MAN_PAGES)
foreach(program oglavlenie-cli oglavlenie)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(commands)
  if(program STREQUAL "oglavlenie-cli")
    set(commands ${OGL_CLI_COMMAND_ARGS})
  endif()
  foreach(language ru en)
    if(language STREQUAL "en")
      set(section man1)
    else()
      set(section ${language}/man1)
    endif()
    set(template ${CMAKE_SOURCE_DIR}/man/${program}.${language}.man)
    set(page ${OGL_MAN_DIR}/${section}/${program}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/man/make_manpage.py
              ${template} $<TARGET_FILE:${program}> ${page} ${commands}
              --set VERSION=${PROJECT_VERSION} --set DATE=${OGL_RELEASE_DATE}
      COMMAND ${OGL_GZIP} -9nf ${page}
      DEPENDS ${program} ${template} ${CMAKE_SOURCE_DIR}/man/make_manpage.py
      COMMENT "Manual page ${section}/${program}.1"
      VERBATIM)
    list(APPEND OGL_MAN_PAGES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${section})
  endforeach()
endforeach()
add_custom_target(man ALL DEPENDS ${OGL_MAN_PAGES})
