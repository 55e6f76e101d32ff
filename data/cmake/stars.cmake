# The star file "stars.3b": the sky's fixed stars, written by kvtool.
add_custom_command(OUTPUT ${KV_DATA_DIR}/stars.3b
  COMMAND $<TARGET_FILE:kvtool> stars ${KV_DATA_DIR}/stars.3b
  DEPENDS kvtool
  COMMENT "Writing the star file"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/stars.3b)
