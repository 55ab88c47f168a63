# Art: every content/art/<atlas>/**.svg is rendered and packed into the atlas <atlas>, and every map template
# under content/templates/maps/ gets its background drawn and rendered as the one-sprite atlas maps-<map>.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)

set(REDOUBT_ATLAS_DIR ${REDOUBT_GEN_DIR}/atlases)
set(art_renders ${CMAKE_BINARY_DIR}/art)
set(art_outputs)

file(GLOB atlas_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${REDOUBT_CONTENT_DIR}/art/*)
# An atlas whose atlas.yaml says `include: [a, b]` packs those atlases' sprites into its own pages: they are
# rendered as ever, and packed only with it.
set(included_atlases)
foreach(dir ${atlas_dirs})
  if(EXISTS ${dir}/atlas.yaml)
    file(STRINGS ${dir}/atlas.yaml include_line REGEX "^include:")
    if(include_line MATCHES "^include:[ ]*\\[([^]]*)\\]")
      string(REGEX REPLACE "[ ]" "" names "${CMAKE_MATCH_1}")
      string(REPLACE "," ";" names "${names}")
      get_filename_component(host ${dir} NAME)
      set(includes_of_${host} ${names})
      list(APPEND included_atlases ${names})
    endif()
  endif()
endforeach()
foreach(dir ${atlas_dirs})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(atlas ${dir} NAME)
  # The render scale is needed here, one rsvg-convert run per SVG; the packer reads the rest of atlas.yaml.
  set(scale 1)
  set(config)
  if(EXISTS ${dir}/atlas.yaml)
    set(config ${dir}/atlas.yaml)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config})
    file(STRINGS ${config} scale_line REGEX "^scale:")
    if(scale_line MATCHES "^scale:[ ]*([0-9.]+)")
      set(scale ${CMAKE_MATCH_1})
    endif()
  endif()
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  # An atlas of copies (`copies: [world, bosses/crawler]`) has no pictures of its own: it packs copies of
  # the named atlases' rendered sprites (whole atlases with what they include), and depends on them as an
  # atlas depends on those it includes.
  set(copies_line)
  if(config)
    file(STRINGS ${config} copies_line REGEX "^copies:")
  endif()
  if(copies_line MATCHES "^copies:[ ]*\\[([^]]*)\\]")
    string(REGEX REPLACE "[ ]" "" names "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" names "${names}")
    set(includes_of_${atlas})
    foreach(name ${names})
      string(REGEX REPLACE "/.*" "" other "${name}")
      list(APPEND includes_of_${atlas} ${other} ${includes_of_${other}})
    endforeach()
    list(REMOVE_DUPLICATES includes_of_${atlas})
  elseif(NOT svgs)
    continue()
  endif()
  set(pngs)
  foreach(svg ${svgs})
    file(RELATIVE_PATH rel ${dir} ${svg})
    string(REGEX REPLACE "\\.svg$" ".png" rel ${rel})
    set(png ${art_renders}/${atlas}/${rel})
    get_filename_component(png_dir ${png} DIRECTORY)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
      COMMAND ${RSVG_CONVERT} --zoom ${scale} --output ${png} ${svg}
      DEPENDS ${svg} ${config} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  list(FIND included_atlases ${atlas} included)
  if(NOT included EQUAL -1)
    continue()
  endif()
  # The atlas's list of pictures, rewritten only when it changes: a picture moved away or deleted packs the
  # atlas again, which the pictures' own times cannot tell.
  set(listing ${art_renders}/${atlas}.list)
  set(packed_svgs ${svgs})
  set(included_inputs)
  foreach(other ${includes_of_${atlas}})
    set(other_dir ${REDOUBT_CONTENT_DIR}/art/${other})
    file(GLOB_RECURSE other_svgs CONFIGURE_DEPENDS ${other_dir}/*.svg)
    list(APPEND packed_svgs ${other_svgs})
    foreach(svg ${other_svgs})
      file(RELATIVE_PATH rel ${other_dir} ${svg})
      string(REGEX REPLACE "\\.svg$" ".png" rel ${rel})
      list(APPEND included_inputs ${art_renders}/${other}/${rel} ${svg})
    endforeach()
    if(EXISTS ${other_dir}/atlas.yaml)
      list(APPEND included_inputs ${other_dir}/atlas.yaml)
    endif()
  endforeach()
  string(JOIN "\n" listing_text ${packed_svgs})
  file(CONFIGURE OUTPUT ${listing} CONTENT "${listing_text}\n")
  set(index ${REDOUBT_ATLAS_DIR}/${atlas}.atlas)
  add_custom_command(OUTPUT ${index}
    COMMAND atlaspack --name ${atlas} --src ${dir} --renders ${art_renders}/${atlas} --out ${REDOUBT_ATLAS_DIR}
    BYPRODUCTS ${REDOUBT_ATLAS_DIR}/${atlas}-0.png
    DEPENDS atlaspack ${pngs} ${svgs} ${config} ${listing} ${included_inputs}
    COMMENT "Packing atlas ${atlas}" VERBATIM)
  list(APPEND art_outputs ${index})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Flags.cmake)

file(GLOB map_templates CONFIGURE_DEPENDS ${REDOUBT_CONTENT_DIR}/templates/maps/*.yaml)
foreach(tmpl ${map_templates})
  get_filename_component(map ${tmpl} NAME_WE)
  string(TOLOWER ${map} map)
  set(svg ${art_renders}/maps/${map}.svg)
  set(index ${REDOUBT_ATLAS_DIR}/maps-${map}.atlas)
  set(png ${REDOUBT_ATLAS_DIR}/maps-${map}-0.png)
  add_custom_command(OUTPUT ${svg} ${index}
    COMMAND mapart --template ${tmpl} --svg ${svg} --index ${index}
    DEPENDS mapart ${tmpl} VERBATIM)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering the background of ${map}" VERBATIM)
  list(APPEND art_outputs ${index} ${png})
endforeach()
