# The trigonometric tables "cos6.bin" and "atan6.bin", computed by kvtool.
add_custom_command(OUTPUT ${KV_DATA_DIR}/cos6.bin ${KV_DATA_DIR}/atan6.bin
  COMMAND $<TARGET_FILE:kvtool> trig ${KV_DATA_DIR}
  DEPENDS kvtool
  COMMENT "Computing the trigonometric tables"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/cos6.bin ${KV_DATA_DIR}/atan6.bin)
