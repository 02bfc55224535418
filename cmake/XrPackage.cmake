# The Debian package of a store computer (scripts/package, `cpack` in the build folder):
#   /opt/xr-report-interface/   the console, about.txt, help.txt and the Startup entry
#                               that xr-store-init copies into each store, and the
#                               launcher of the menu entry
#   /usr/bin/                   xrdbf, xr-store-init
#   /usr/share/...              menu entry, icons, AppStream data, manual pages, docs
# The stand-ins of the store's other programs are for the demo and the tests only and
# are not packaged.
set(XR_PACKAGE_NAME xr-report-interface)
set(XR_PROGRAM_DIR opt/${XR_PACKAGE_NAME})
set(XR_DEFAULT_STORE /var/lib/xr-store)
set(XR_MAINTAINER "XR Report Interface developers <xr-report-interface@example.org>")
set(XR_METAINFO_ID org.xr_report_interface.XRReportInterface)
set(XR_PACKAGE_SRC ${CMAKE_SOURCE_DIR}/packaging)
set(XR_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)

# Destinations are relative to "/" in the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(XR_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(XR_PROGRAM_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The console and its files.
install(TARGETS xr_interface RUNTIME DESTINATION ${XR_PROGRAM_DIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/about.txt ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.txt
        DESTINATION ${XR_PROGRAM_DIR} PERMISSIONS ${XR_FILE_PERMISSIONS})
# The Startup entry of the default store; xr-store-init writes each store's own from it.
set(XR_PROGRAM_FOLDER ${XR_DEFAULT_STORE})
configure_file(${CMAKE_SOURCE_DIR}/app/xr_interface.desktop.in ${XR_PACKAGE_OUT}/xr_interface.desktop @ONLY)
install(FILES ${XR_PACKAGE_OUT}/xr_interface.desktop DESTINATION ${XR_PROGRAM_DIR} PERMISSIONS ${XR_FILE_PERMISSIONS})
configure_file(${XR_PACKAGE_SRC}/xr-report-interface.in ${XR_PACKAGE_OUT}/xr-report-interface @ONLY)
install(PROGRAMS ${XR_PACKAGE_OUT}/xr-report-interface DESTINATION ${XR_PROGRAM_DIR})

# The tools on the PATH.
install(TARGETS xrdbf xr-store-init RUNTIME DESTINATION usr/bin)

# Menu entry, AppStream data, icons.
install(FILES ${XR_PACKAGE_SRC}/xr-report-interface.desktop DESTINATION usr/share/applications
        PERMISSIONS ${XR_FILE_PERMISSIONS})
configure_file(${XR_PACKAGE_SRC}/xr-report-interface.metainfo.xml.in ${XR_PACKAGE_OUT}/${XR_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${XR_PACKAGE_OUT}/${XR_METAINFO_ID}.metainfo.xml DESTINATION usr/share/metainfo
        PERMISSIONS ${XR_FILE_PERMISSIONS})
set(XR_ICON ${XR_PACKAGE_SRC}/icons/xr-report-interface.svg)
install(FILES ${XR_ICON} DESTINATION usr/share/icons/hicolor/scalable/apps PERMISSIONS ${XR_FILE_PERMISSIONS})
set(XR_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(XR_RSVG_CONVERT rsvg-convert)
find_program(XR_GZIP gzip REQUIRED)
set(XR_PACKAGE_FILES)
if(XR_RSVG_CONVERT)
  foreach(size ${XR_ICON_SIZES})
    set(png ${XR_PACKAGE_OUT}/icons/${size}x${size}/xr-report-interface.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${XR_PACKAGE_OUT}/icons/${size}x${size}
      COMMAND ${XR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${XR_ICON}
      DEPENDS ${XR_ICON} COMMENT "Icon ${size}x${size}" VERBATIM)
    list(APPEND XR_PACKAGE_FILES ${png})
    install(FILES ${png} DESTINATION usr/share/icons/hicolor/${size}x${size}/apps PERMISSIONS ${XR_FILE_PERMISSIONS})
  endforeach()
else()
  message(WARNING "rsvg-convert not found (scripts/bootstrap installs librsvg2-bin): the package lacks PNG icons")
endif()

# Manual pages and the package's documents, compressed as Debian wants them.
function(xr_package_gzip source name destination)
  set(plain ${XR_PACKAGE_OUT}/${name})
  configure_file(${source} ${plain} @ONLY)
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${XR_GZIP} -9 -n -f -k ${plain}
    DEPENDS ${plain} COMMENT "Compressing ${name}" VERBATIM)
  set(XR_PACKAGE_FILES ${XR_PACKAGE_FILES} ${plain}.gz PARENT_SCOPE)
  install(FILES ${plain}.gz DESTINATION ${destination} PERMISSIONS ${XR_FILE_PERMISSIONS})
endfunction()
foreach(page xrdbf xr-store-init xr_interface)
  xr_package_gzip(${XR_PACKAGE_SRC}/man/${page}.1.in ${page}.1 usr/share/man/man1)
endforeach()
xr_package_gzip(${XR_PACKAGE_SRC}/changelog.in changelog usr/share/doc/${XR_PACKAGE_NAME})
install(FILES ${XR_PACKAGE_SRC}/copyright DESTINATION usr/share/doc/${XR_PACKAGE_NAME} PERMISSIONS ${XR_FILE_PERMISSIONS})
install(FILES ${XR_PACKAGE_SRC}/lintian-overrides DESTINATION usr/share/lintian/overrides
        RENAME ${XR_PACKAGE_NAME} PERMISSIONS ${XR_FILE_PERMISSIONS})
add_custom_target(xr_package_files ALL DEPENDS ${XR_PACKAGE_FILES})

# CPack: one Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${XR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${XR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${XR_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://xr-report-interface.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "back-office console of a retail store")
# The extended description as the control file shows it: lines under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "XR Report Interface runs all day on the office computer of a retail store\n"
  "with up to four cash registers. It shows which registers answer, whether the\n"
  "store's exchange module and updater run and whether the Internet is up; it\n"
  "dials up and hangs up, asks the registers for their reports, keeps the cash\n"
  "book, shows and exports the goods catalogue and exchanges mail with the head\n"
  "office.\n"
  ".\n"
  "xr-store-init makes a store folder with the console in it; xrdbf looks into\n"
  "the store's dBase tables.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, unseen by the shared-library scan: the Qt platform plugins, Qt's
# own Russian translations and the SVG image plugin (the icon).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
