# Builds everything the game loads that is made from text sources: fonts, sprite atlases, map backgrounds and
# the icons.
set(REDOUBT_FONTS /usr/share/fonts/truetype/play/Play-Regular.ttf /usr/share/fonts/truetype/play/Play-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
set(font_outputs)
foreach(f ${REDOUBT_FONTS})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${REDOUBT_GEN_DIR}/fonts/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${REDOUBT_GEN_DIR}/fonts/${n} DEPENDS ${f})
  list(APPEND font_outputs ${REDOUBT_GEN_DIR}/fonts/${n})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Art.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Desktop.cmake)

add_custom_target(content ALL DEPENDS ${font_outputs} ${art_outputs} ${icon_outputs})
include(${CMAKE_CURRENT_LIST_DIR}/Audio.cmake)
