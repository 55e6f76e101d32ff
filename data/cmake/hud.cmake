# The cockpit's instrument pictures (HUD*.bmp), its models (CPR<race>U0F<frame>,
# three view frames a race) and the direction arrow (FLECHE), made by kvtool;
# the system world holds them.
set(kv_hud_files)
foreach(p HUDTGT HUDTXT HUDPAN HUDWPN HUDRAD HUDMSG HUDLIT)
  list(APPEND kv_hud_files ${KV_DATA_DIR}/${p}.bmp)
endforeach()
foreach(r 0 1 2 3)
  foreach(f 0 1 2)
    list(APPEND kv_hud_files ${KV_DATA_DIR}/CPR${r}U0F${f}.3do)
  endforeach()
endforeach()
list(APPEND kv_hud_files ${KV_DATA_DIR}/FLECHE.3do)
add_custom_command(OUTPUT ${kv_hud_files}
  COMMAND $<TARGET_FILE:kvtool> hudimages ${KV_DATA_DIR} > ${CMAKE_BINARY_DIR}/CMakeFiles/kv_hudimages.txt
  DEPENDS kvtool
  COMMENT "Drawing the cockpit's pictures and models"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${kv_hud_files})
