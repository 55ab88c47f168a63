# The desktop entry and the game's icon: the icon's SVG is rendered at the usual sizes for the window and the
# icon theme, and `cmake --install` puts the program, the entry and the icons under the XDG data folders.
include(GNUInstallDirs)
set(REDOUBT_ICON_SIZES 16 24 32 48 64 128 256 512)
set(REDOUBT_ICON_SVG ${REDOUBT_CONTENT_DIR}/desktop/redoubt.svg)
set(icon_outputs)
foreach(size ${REDOUBT_ICON_SIZES})
  set(png ${REDOUBT_GEN_DIR}/icons/redoubt-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${REDOUBT_GEN_DIR}/icons
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${REDOUBT_ICON_SVG}
    DEPENDS ${REDOUBT_ICON_SVG} VERBATIM)
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME redoubt.png)
endforeach()
install(FILES ${REDOUBT_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${REDOUBT_CONTENT_DIR}/desktop/redoubt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
