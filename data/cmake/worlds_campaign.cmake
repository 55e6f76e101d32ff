# The campaign's folder "MAPS": every hand-written file of data/maps (map
# files, briefing and key scripts, fleet files) copied in, each mission's
# world "MIS<m>" compiled from data/scenes/mis<m>.3d and its picture
# "MIS<m>.BMP" drawn from that world. The intro worlds "GINTRO0" and
# "CINTRO0".."CINTRO3" sit beside the other worlds.
set(KV_MAPS_DIR ${KV_DATA_DIR}/MAPS)
file(MAKE_DIRECTORY ${KV_MAPS_DIR})
file(GLOB kv_map_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data/maps ${CMAKE_SOURCE_DIR}/data/maps/*)
list(REMOVE_ITEM kv_map_sources briefings.txt)
foreach(f IN LISTS kv_map_sources)
  add_custom_command(OUTPUT ${KV_MAPS_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/maps/${f} ${KV_MAPS_DIR}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/maps/${f} VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_MAPS_DIR}/${f})
endforeach()

# The campaign's own models.
list(APPEND kv_world_inputs ${KV_DATA_DIR}/boulder.3do ${KV_DATA_DIR}/globe.3do ${KV_DATA_DIR}/station.3do)
file(GLOB kv_mission_scenes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/mis*.3d)
foreach(scene IN LISTS kv_mission_scenes)
  get_filename_component(stem ${scene} NAME_WE)
  string(TOUPPER ${stem} name)
  add_custom_command(OUTPUT ${KV_MAPS_DIR}/${name}.WOR ${KV_MAPS_DIR}/${name}.AIM
    COMMAND $<TARGET_FILE:kvtool> world build ${scene} MAPS/${name}
    WORKING_DIRECTORY ${KV_DATA_DIR}
    DEPENDS kvtool ${scene} ${kv_world_inputs} ${KV_DATA_DIR}/SWEAPON.WOR ${KV_DATA_DIR}/SWEAPON.AIM
      ${kv_world_earlier_data}
    COMMENT "Compiling the mission world ${name}"
    VERBATIM)
  # The picture, from the camera a "-- picture camera:" line of the scene
  # names (X Y Z YAW PITCH ROLL), else from in front of its objects.
  file(STRINGS ${scene} camera_line REGEX "^-- picture camera:")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scene})
  set(camera)
  if(camera_line)
    string(REGEX REPLACE "^-- picture camera: *" "" camera "${camera_line}")
    separate_arguments(camera UNIX_COMMAND "${camera}")
    list(PREPEND camera --camera)
  endif()
  add_custom_command(OUTPUT ${KV_MAPS_DIR}/${name}.bmp
    COMMAND $<TARGET_FILE:kvtool> render --world MAPS/${name}.WOR MAPS/${name}.bmp --size 232 164 ${camera} > ${CMAKE_BINARY_DIR}/CMakeFiles/kv_${name}_picture.txt
    WORKING_DIRECTORY ${KV_DATA_DIR}
    DEPENDS kvtool ${scene} ${KV_MAPS_DIR}/${name}.WOR ${KV_MAPS_DIR}/${name}.AIM
    COMMENT "Drawing the picture of ${name}"
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_MAPS_DIR}/${name}.WOR ${KV_MAPS_DIR}/${name}.AIM ${KV_MAPS_DIR}/${name}.bmp)
endforeach()

file(GLOB kv_intro_scenes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/*intro*.3d)
foreach(scene IN LISTS kv_intro_scenes)
  get_filename_component(stem ${scene} NAME_WE)
  string(TOUPPER ${stem} name)
  kv_mission_world(${name} ${stem} "Compiling the intro world ${name}")
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${name}.WOR ${KV_DATA_DIR}/${name}.AIM)
endforeach()
