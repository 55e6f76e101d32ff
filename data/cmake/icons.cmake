# The order pointers ("cursors/") and the race, unit, upgrade, weapon and
# effect icons ("icons/"), drawn by kvtool; the names are the game's.
set(kv_icon_files)
foreach(p ATTAC0 STOP0 DRIVE0 PROTE0 FOLLO0 PATRO0 REPAI0 SELL0 GOTHE0 WAYPO0 HELP0 ZOOM0 NO0
          SCROU0 SCROD0 SCROL0 SCROR0 ARROW)
  foreach(f 00 01 02 03)
    list(APPEND kv_icon_files ${KV_DATA_DIR}/cursors/${p}${f}.bmp)
  endforeach()
endforeach()
foreach(r 1 2 3 4)
  foreach(s RANGE 0 9)
    list(APPEND kv_icon_files ${KV_DATA_DIR}/icons/r${r}icon${s}.bmp)
  endforeach()
endforeach()
foreach(u 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20)
  foreach(l -1 00 01 02 03 04 05)
    list(APPEND kv_icon_files ${KV_DATA_DIR}/icons/uico${u}${l}.bmp)
  endforeach()
endforeach()
foreach(r 0 1 2 3)
  foreach(k RANGE 1 24)
    list(APPEND kv_icon_files ${KV_DATA_DIR}/icons/r${r}wico${k}.bmp)
  endforeach()
endforeach()
foreach(s RANGE 0 7)
  list(APPEND kv_icon_files ${KV_DATA_DIR}/icons/eicon${s}.bmp)
endforeach()
add_custom_command(OUTPUT ${kv_icon_files}
  COMMAND $<TARGET_FILE:kvtool> icons ${KV_DATA_DIR} > ${CMAKE_BINARY_DIR}/CMakeFiles/kv_icons.txt
  DEPENDS kvtool
  COMMENT "Drawing the pointers and icons"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${kv_icon_files})
