# What an installation holds: the executable, its desktop entry and its icon in the hicolor theme
# (Linux), or the application bundle (macOS).
set(KESTRANE_ICON_SIZES 16 32 48 64 128 256)
set(KESTRANE_ICONS ${PROJECT_SOURCE_DIR}/resources/icons)

if(APPLE)
  # Not built on the Linux machines: the bundle's description only.
  set_target_properties(kestrane PROPERTIES
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/cmake/KestraneInfo.plist.in
    MACOSX_BUNDLE_BUNDLE_NAME Kestrane
    MACOSX_BUNDLE_GUI_IDENTIFIER ${KESTRANE_BUNDLE_ID}
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  install(TARGETS kestrane BUNDLE DESTINATION .)
else()
  install(TARGETS kestrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/kestrane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KESTRANE_ICONS}/kestrane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS KESTRANE_ICON_SIZES)
    install(FILES ${KESTRANE_ICONS}/kestrane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kestrane.png)
  endforeach()
endif()
