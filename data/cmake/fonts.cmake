# The seven fonts, compiled from our glyph designs by kvtool. The 8-pixel
# design is padded into the taller cells and doubled for the 16 x 16 font.
set(KV_FONT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fonts)
# name source width height glyphs bytes scale
set(KV_FONTS
  "font57.fon glyphs5x7.txt 5 7 160 1120 1"
  "fnt8d.fon glyphs8x8.txt 8 8 224 1792 1"
  "font810.fon glyphs8x8.txt 8 10 160 1600 1"
  "font812.fon glyphs8x8.txt 8 12 160 1920 1"
  "font1012.fon glyphs8x8.txt 10 12 160 3840 1"
  "font1014.fon glyphs8x8.txt 10 14 160 4480 1"
  "font1616.fon glyphs8x8.txt 16 16 160 5120 2")
foreach(entry IN LISTS KV_FONTS)
  string(REPLACE " " ";" f "${entry}")
  list(GET f 0 name)
  list(GET f 1 source)
  list(GET f 2 width)
  list(GET f 3 height)
  list(GET f 4 glyphs)
  list(GET f 5 bytes)
  list(GET f 6 scale)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/${name}
    COMMAND $<TARGET_FILE:kvtool> font ${KV_FONT_DIR}/${source} ${KV_DATA_DIR}/${name}
            ${width} ${height} ${glyphs} ${bytes} ${scale}
    DEPENDS kvtool ${KV_FONT_DIR}/${source}
    COMMENT "Compiling font ${name}"
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${name})
endforeach()
