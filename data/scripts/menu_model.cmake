# cmake -DIN=hull.3do -DOUT=MODEL.3do -P menu_model.cmake
# A race's menu model from its hull: the same shape with no light of its
# own, so the menu scene's lights alone shade it (the hulls' own light would
# burn white under them).
file(STRINGS ${IN} lines)
set(out "")
set(in_light FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^-- vertex light")
    set(in_light TRUE)
  elseif(line MATCHES "^--")
    set(in_light FALSE)
  elseif(in_light)
    set(line "0.0 0.0 0.0")
  endif()
  string(APPEND out "${line}\n")
endforeach()
file(WRITE ${OUT} "${out}")
