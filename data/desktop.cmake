# KELVOTH as a desktop application: the icon built into the program, the launcher, icons
# and AppStream metadata it installs, and the Debian package that CPack makes of it.
include(GNUInstallDirs)

set(KELVOTH_APP_ID io.github.kelvoth.kelvoth)
set(KELVOTH_DATA_DIR ${CMAKE_CURRENT_LIST_DIR})

# The icon as a Qt resource, for when no installed icon theme has it. A library of its own
# so that only it needs rcc; app/desktop/desktop_identity.cpp pulls it in by name.
add_library(kelvoth_icon_resource STATIC ${KELVOTH_DATA_DIR}/kelvoth_icon.qrc)
set_target_properties(kelvoth_icon_resource PROPERTIES AUTORCC ON)
target_link_libraries(kelvoth_icon_resource PRIVATE Qt6::Core)
target_link_libraries(kelvoth_app PUBLIC kelvoth_icon_resource)
set_source_files_properties(app/desktop/desktop_identity.cpp DIRECTORY app PROPERTIES
  COMPILE_DEFINITIONS "KELVOTH_APP_ID=\"${KELVOTH_APP_ID}\";KELVOTH_VERSION=\"${PROJECT_VERSION}\"")

install(FILES ${KELVOTH_DATA_DIR}/${KELVOTH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELVOTH_DATA_DIR}/${KELVOTH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KELVOTH_DATA_DIR}/icons/${KELVOTH_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered ahead by data/render_icons.sh, so that no build needs an SVG renderer.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${KELVOTH_DATA_DIR}/icons/hicolor/${size}x${size}/apps/${KELVOTH_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the Debian changelog go in compressed as Debian wants them: gzip -9,
# without name or time stamp (-n), so the same sources give the same bytes.
set(KELVOTH_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kelvoth)
# Made here: Ninja creates an output's folder itself, Unix Makefiles does not.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/data)
function(kelvoth_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
kelvoth_gzip(${KELVOTH_DATA_DIR}/kelvoth.1 ${CMAKE_BINARY_DIR}/data/kelvoth.1.gz)
kelvoth_gzip(${KELVOTH_DATA_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/data/changelog.gz)
add_custom_target(kelvoth_compressed_docs ALL DEPENDS
  ${CMAKE_BINARY_DIR}/data/kelvoth.1.gz ${CMAKE_BINARY_DIR}/data/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/data/kelvoth.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KELVOTH_DATA_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
        DESTINATION ${KELVOTH_DOC_DIR})
# Where lintian knows the tag (Debian 13's) it reports AppStream 1.0's warning about the
# missing home page; data/debian/lintian-overrides says why that one passes. Debian 12's lintian
# has no such tag and refuses an override for a tag it does not know. So the lintian that checks
# the package decides, when the package is made (scripts/package.sh installs lintian before
# cpack installs into its staging folder), not what happened to be installed when the build
# was configured.
install(CODE "
  if(EXISTS /usr/share/lintian/tags/a/appstream-metadata-validation-failed.tag)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
         TYPE FILE RENAME kelvoth FILES \"${KELVOTH_DATA_DIR}/debian/lintian-overrides\")
  endif()")

# A stripped install (cpack's) also drops the compiler's notes, as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvoth\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# `cpack` in the build folder makes kelvoth_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvoth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KELVOTH developers")
set(CPACK_PACKAGE_CONTACT "The KELVOTH developers <kelvoth@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "to-do list that picks the next task from a queue")
# Lines of at most 79 characters: the package shows each with a leading space.
set(CPACK_PACKAGE_DESCRIPTION
  "KELVOTH plans a queue of tasks, each with a name, a description and a
target in minutes, and decides which one is worked on next: the selected
task while one of the run's three cherrypicks is left, otherwise one drawn
at random. The active task is timed on screen, with a desktop notification
when its target is reached; finishing it records the minutes spent beside
the target, and wrapping up the day files the records under the date in a
history the program shows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, so the library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Nimbus Sans is the face fontconfig gives the window's Helvetica, with Helvetica's metrics;
# Qt's Wayland plugin lets the window be a Wayland one, not an X one through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35, qt6-wayland")
# Lets the window follow a dark GTK desktop (QT_QPA_PLATFORMTHEME=gtk3).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")
include(CPack)
