# Sound effects from sox recipes and music from ABC notation, each into ${REDOUBT_GEN_DIR}/audio/.
# Each output depends on its own source and its tool, so an edit rebuilds only what it touches.
find_program(SOX sox REQUIRED)
find_program(ABC2MIDI abc2midi REQUIRED)
find_program(FLUIDSYNTH fluidsynth REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(REDOUBT_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "General MIDI soundfont for music")

set(audio_outputs)
file(GLOB sfx_recipes CONFIGURE_DEPENDS ${REDOUBT_CONTENT_DIR}/audio/sfx/*.sox)
foreach(recipe ${sfx_recipes})
  get_filename_component(n ${recipe} NAME_WE)
  set(out ${REDOUBT_GEN_DIR}/audio/sfx/${n}.ogg)
  add_custom_command(OUTPUT ${out}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/sfx.sh ${recipe} ${out}
    DEPENDS ${recipe} ${CMAKE_SOURCE_DIR}/tools/sfx.sh
    COMMENT "Sound ${n}" VERBATIM)
  list(APPEND audio_outputs ${out})
endforeach()

file(GLOB music_pieces CONFIGURE_DEPENDS ${REDOUBT_CONTENT_DIR}/audio/music/*.abc)
foreach(piece ${music_pieces})
  get_filename_component(n ${piece} NAME_WE)
  set(out ${REDOUBT_GEN_DIR}/audio/music/${n}.ogg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/music.py ${piece} ${out} ${REDOUBT_SOUNDFONT}
    DEPENDS ${piece} ${CMAKE_SOURCE_DIR}/tools/music.py ${REDOUBT_SOUNDFONT}
    COMMENT "Music ${n}" VERBATIM)
  list(APPEND audio_outputs ${out})
endforeach()

add_custom_target(content-audio DEPENDS ${audio_outputs})
add_dependencies(content content-audio)
