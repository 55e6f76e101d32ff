# The start-up screens' pictures and models: the logo "KVLOGO4.3do" and the
# title "KV.bmp" drawn by kvtool and the races' menu models (their hulls without
# a light of their own). The closing slides come after the worlds (worlds_slides.cmake).
add_custom_command(OUTPUT ${KV_DATA_DIR}/KVLOGO4.3do
  COMMAND $<TARGET_FILE:kvtool> logo ${KV_DATA_DIR}/KVLOGO4.3do
  DEPENDS kvtool
  COMMENT "Making the start-up logo"
  VERBATIM)
add_custom_command(OUTPUT ${KV_DATA_DIR}/KV.bmp
  COMMAND $<TARGET_FILE:kvtool> title ${KV_DATA_DIR}/KV.bmp
  DEPENDS kvtool
  COMMENT "Drawing the title picture"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/KVLOGO4.3do ${KV_DATA_DIR}/KV.bmp)
foreach(pair "hullA;KV" "hullB;REVORI" "hullC;CW" "hullD;DOZID")
  list(GET pair 0 hull)
  list(GET pair 1 model)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/${model}.3do
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/game/${hull}.3do -DOUT=${KV_DATA_DIR}/${model}.3do
      -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/menu_model.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/${hull}.3do ${CMAKE_CURRENT_SOURCE_DIR}/scripts/menu_model.cmake
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${model}.3do)
endforeach()
