# Language message files: the library's ("lib0.BIN", "lib1.BIN": 75
# entries, 3,000 bytes) and the game's ("l0.BIN", "l1.BIN": 1,750 entries,
# 75,000 bytes), compiled from the numbered texts in data/text.
foreach(pair "lib_en;lib0;75;3000" "lib_fr;lib1;75;3000" "game_en;l0;1750;75000" "game_fr;l1;1750;75000")
  list(GET pair 0 src)
  list(GET pair 1 out)
  list(GET pair 2 entries)
  list(GET pair 3 bytes)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/${out}.BIN
    COMMAND kvtool msgbin ${CMAKE_CURRENT_SOURCE_DIR}/text/${src}.txt ${KV_DATA_DIR}/${out}.BIN ${entries} ${bytes}
    DEPENDS kvtool ${CMAKE_CURRENT_SOURCE_DIR}/text/${src}.txt
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${out}.BIN)
endforeach()
