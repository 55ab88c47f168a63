# The national flags the player profile offers as avatars: every picture of Debian's flag package becomes a
# sprite flags/<code> (lower case, as the package names them) of the atlas "flags", 64x48 at twice that size.
set(REDOUBT_FLAG_DIR /usr/share/iso-flags-png-320x240)
file(GLOB flag_pngs ${REDOUBT_FLAG_DIR}/*.png)
if(flag_pngs)
  set(flag_src ${CMAKE_BINARY_DIR}/art-src/flags)
  set(flag_renders ${art_renders}/flags)
  file(MAKE_DIRECTORY ${flag_src} ${flag_renders})
  file(WRITE ${flag_src}/atlas.yaml "scale: 2\npadding: 2\ngrey: true\n")
  set(flag_outputs)
  foreach(png ${flag_pngs})
    get_filename_component(code ${png} NAME_WE)
    # rsvg-convert reads pictures only beside the SVG that names them.
    configure_file(${png} ${flag_src}/${code}.png COPYONLY)
    set(svg ${flag_src}/${code}.svg)
    file(WRITE ${svg}.new "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" height=\"48\" viewBox=\"0 0 64 48\"><image width=\"64\" height=\"48\" preserveAspectRatio=\"none\" xlink:href=\"${code}.png\"/></svg>\n")
    file(COPY_FILE ${svg}.new ${svg} ONLY_IF_DIFFERENT)
    file(REMOVE ${svg}.new)
    add_custom_command(OUTPUT ${flag_renders}/${code}.png
      COMMAND ${RSVG_CONVERT} --zoom 2 --output ${flag_renders}/${code}.png ${svg}
      DEPENDS ${svg} ${flag_src}/${code}.png VERBATIM)
    list(APPEND flag_outputs ${flag_renders}/${code}.png)
  endforeach()
  add_custom_command(OUTPUT ${REDOUBT_ATLAS_DIR}/flags.atlas
    COMMAND atlaspack --name flags --src ${flag_src} --renders ${flag_renders} --out ${REDOUBT_ATLAS_DIR}
    BYPRODUCTS ${REDOUBT_ATLAS_DIR}/flags-0.png
    DEPENDS atlaspack ${flag_outputs}
    COMMENT "Packing atlas flags" VERBATIM)
  list(APPEND art_outputs ${REDOUBT_ATLAS_DIR}/flags.atlas)
endif()
