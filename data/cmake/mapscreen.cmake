# The command screen's backdrop "race1map.bmp", drawn by kvtool from the
# stored block of the map layout "rac1map.def".
add_custom_command(OUTPUT ${KV_DATA_DIR}/race1map.bmp
  COMMAND $<TARGET_FILE:kvtool> mapscreen rac1map.def race1map.bmp
  WORKING_DIRECTORY ${KV_DATA_DIR}
  DEPENDS kvtool ${KV_DATA_DIR}/rac1map.def
  COMMENT "Drawing the command screen's backdrop"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/race1map.bmp)
