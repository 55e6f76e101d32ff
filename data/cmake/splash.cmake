# The start-up picture "KVSPLASH.bmp", drawn by kvtool.
add_custom_command(OUTPUT ${KV_DATA_DIR}/KVSPLASH.bmp
  COMMAND $<TARGET_FILE:kvtool> splash ${KV_DATA_DIR}/KVSPLASH.bmp
  DEPENDS kvtool
  COMMENT "Drawing the start-up picture"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/KVSPLASH.bmp)
# The briefing screen's backdrop "BRIEFING.bmp", drawn by kvtool.
add_custom_command(OUTPUT ${KV_DATA_DIR}/BRIEFING.bmp
  COMMAND $<TARGET_FILE:kvtool> briefing ${KV_DATA_DIR}/BRIEFING.bmp
  DEPENDS kvtool
  COMMENT "Drawing the briefing backdrop"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/BRIEFING.bmp)
