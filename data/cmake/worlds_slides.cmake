# The two closing slides, rendered from the built worlds: "kvshot1.bmp"
# (BATTLE's fleets) and "kvshot2.bmp" (CLASH's energy crystal).
foreach(pair "kvshot1;BATTLE;0;700;-3000;0;300;0" "kvshot2;CLASH;2500;-800;-38000;16200;150;0")
  list(GET pair 0 slide)
  list(GET pair 1 world)
  list(SUBLIST pair 2 6 camera)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/${slide}.bmp
    COMMAND $<TARGET_FILE:kvtool> render --world ${world}.WOR ${slide}.bmp --camera ${camera}
      > ${CMAKE_BINARY_DIR}/CMakeFiles/kv_${slide}.txt
    WORKING_DIRECTORY ${KV_DATA_DIR}
    DEPENDS kvtool ${KV_DATA_DIR}/${world}.WOR ${KV_DATA_DIR}/${world}.AIM
    COMMENT "Rendering the slide ${slide}"
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${slide}.bmp)
endforeach()
