# The start-up table "exp.bin", written by kvtool at its required size.
add_custom_command(OUTPUT ${KV_DATA_DIR}/exp.bin
  COMMAND $<TARGET_FILE:kvtool> exp ${KV_DATA_DIR}
  DEPENDS kvtool
  COMMENT "Writing exp.bin"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/exp.bin)
