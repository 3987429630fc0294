# The manual page, the package's documents and the Debian package (`make
# package`, which builds the program hardened in a directory of its own and
# runs `cpack -G DEB` there).

set(KORVANEX_MANUAL_PAGE ${PROJECT_SOURCE_DIR}/doc/korvanex.1)
set(KORVANEX_MANUAL_GZ ${PROJECT_BINARY_DIR}/korvanex.1.gz)

# Debian ships manual pages compressed; -n keeps the archive free of a time
# stamp so that two builds give the same package.
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(
    OUTPUT ${KORVANEX_MANUAL_GZ}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${KORVANEX_MANUAL_PAGE} > ${KORVANEX_MANUAL_GZ}
    DEPENDS ${KORVANEX_MANUAL_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(korvanex-manual ALL DEPENDS ${KORVANEX_MANUAL_GZ})
  install(FILES ${KORVANEX_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${KORVANEX_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian's copyright file, and the changelog that a native package keeps
# compressed, as the manual page.
set(KORVANEX_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
if(GZIP_PROGRAM)
  add_custom_command(
    OUTPUT ${KORVANEX_CHANGELOG_GZ}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${KORVANEX_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
  add_custom_target(korvanex-changelog ALL DEPENDS ${KORVANEX_CHANGELOG_GZ})
  install(FILES ${KORVANEX_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installed stripped as Debian strips: also the sections a program never
# needs at run time.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
  --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvanex\")")

set(CPACK_PACKAGE_NAME korvanex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVANEX maintainers")
set(CPACK_PACKAGE_CONTACT "KORVANEX maintainers <maintainers@korvanex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode calculator for traffic-accident reconstruction")
set(CPACK_PACKAGE_DESCRIPTION
  "KORVANEX works out vehicle speeds, drag factors, skid distances and curve\n"
  "radii from the measurements an accident investigator takes at the scene:\n"
  "skid marks, yaw marks, flips, vaults and falls, crush damage and the energy\n"
  "spent after a collision. It runs full screen in a terminal of at least\n"
  "80 columns and 25 rows, in single-precision arithmetic with seven digits.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvanex)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program links the wide-character curses library; without
# dpkg-shlibdeps the dependency is named by hand.
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libtinfo6, libstdc++6, libc6")
endif()

include(CPack)
