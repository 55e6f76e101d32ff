# The system world "SWEAPON" and the mission world "RING", compiled from the
# scenes in data/scenes with the models and pictures of the data directory.
# The mission world is built on top of the system world, so it is rebuilt
# whenever the system world changes.
set(kv_world_models cube.3do glow.3do panel.3do scout.3do SPACDIR0.3do SPACDIR1.3do MENULIT2.3do
  GLOW01.BMP GLOW02.BMP GLOW03.BMP GLOW04.BMP panel.bmp)
# The weapons, explosions and debris of the system world, and the races'
# explosion frames that kvtool draws.
list(APPEND kv_world_models shot.3do missile.3do bomb.3do elarc.3do beam.3do rshotA.3do rshotB.3do
  rshotC.3do rshotD.3do blastA.3do blastB.3do blastC.3do blastD.3do ember.3do chipseq.3do chip.3do
  wreck0.3do wreck1.3do wave.3do)
# The crash world's station; the fields world's smoke and dust.
list(APPEND kv_world_models station.3do puff.3do mote.3do)
# The fleets' hulls, gates, markers, flames and their particles.
list(APPEND kv_world_models hullA.3do hullB.3do hullC.3do hullD.3do gate.3do flame.3do fleck.3do
  UNITDEF0.3do UNITDEF1.3do UNITDEF2.3do UNITDEF3.3do GATEDEF.3do rock.3do crystal.3do)
set(kv_blast_frames)
foreach(r A B C D)
  foreach(k 01 02 03 04 05 06)
    list(APPEND kv_blast_frames ${KV_DATA_DIR}/EXP${r}${k}.BMP)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${kv_blast_frames}
  COMMAND $<TARGET_FILE:kvtool> blasts ${KV_DATA_DIR} > ${CMAKE_BINARY_DIR}/CMakeFiles/kv_blasts.txt
  DEPENDS kvtool
  COMMENT "Drawing the explosion frames"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${kv_blast_frames})
set(kv_world_inputs)
foreach(m IN LISTS kv_world_models)
  list(APPEND kv_world_inputs ${KV_DATA_DIR}/${m})
endforeach()
list(APPEND kv_world_inputs ${kv_blast_frames} ${kv_hud_files})
add_custom_command(OUTPUT ${KV_DATA_DIR}/SWEAPON.WOR ${KV_DATA_DIR}/SWEAPON.AIM
  COMMAND $<TARGET_FILE:kvtool> world build ${CMAKE_CURRENT_SOURCE_DIR}/scenes/sweapon.3d SWEAPON
  WORKING_DIRECTORY ${KV_DATA_DIR}
  DEPENDS kvtool ${CMAKE_CURRENT_SOURCE_DIR}/scenes/sweapon.3d ${kv_world_inputs}
  COMMENT "Compiling the system world"
  VERBATIM)
# The mission's image numbers follow every image the game loads before
# them (the units file and its pointer and icon pictures among them), so the
# mission world also follows the data directory's earlier files.
set(kv_world_earlier_data ${KV_DATA_OUTPUTS})
# A mission world behind the system world: NAME.WOR and NAME.AIM from
# scenes/SCENE.3d.
function(kv_mission_world name scene comment)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/${name}.WOR ${KV_DATA_DIR}/${name}.AIM
    COMMAND $<TARGET_FILE:kvtool> world build ${CMAKE_CURRENT_SOURCE_DIR}/scenes/${scene}.3d ${name}
    WORKING_DIRECTORY ${KV_DATA_DIR}
    DEPENDS kvtool ${CMAKE_CURRENT_SOURCE_DIR}/scenes/${scene}.3d ${kv_world_inputs}
      ${KV_DATA_DIR}/SWEAPON.WOR ${KV_DATA_DIR}/SWEAPON.AIM ${kv_world_earlier_data}
    COMMENT "${comment}"
    VERBATIM)
endfunction()
kv_mission_world(RING ring "Compiling the mission world")
# The fixture mission "DUEL": two small fleets facing each other.
kv_mission_world(DUEL duel "Compiling the mission world DUEL")
# The minefield of the AI's end-to-end run.
kv_mission_world(MINES mines "Compiling the minefield world")
# Two fleets built from the race templates, with "CLASH.def".
kv_mission_world(CLASH clash "Compiling the mission world CLASH")
# Two fighters that fight each other, and a small battle of ten a side.
kv_mission_world(DOGFIGHT dogfight "Compiling the mission world DOGFIGHT")
kv_mission_world(MELEE melee "Compiling the mission world MELEE")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/SWEAPON.WOR ${KV_DATA_DIR}/SWEAPON.AIM)
# Four fleets of 200 units for the fleet AI's benchmark, with "FOURWAY.def".
kv_mission_world(FOURWAY fourway "Compiling the mission world FOURWAY")
foreach(name RING DUEL MINES CLASH DOGFIGHT MELEE FOURWAY)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${name}.WOR ${KV_DATA_DIR}/${name}.AIM)
endforeach()
# Our own missions: a battle, a race through four poles and a protect
# mission (their kinds and titles are in data/game/NAME.B0 and .B1).
list(APPEND kv_world_models racer.3do pole.3do heavy.3do)
list(APPEND kv_world_inputs ${KV_DATA_DIR}/racer.3do ${KV_DATA_DIR}/pole.3do ${KV_DATA_DIR}/heavy.3do)
kv_mission_world(BATTLE battle "Compiling the mission world BATTLE")
kv_mission_world(RACE race "Compiling the mission world RACE")
kv_mission_world(PROTECT protect "Compiling the mission world PROTECT")
# Network play for four with a computer fleet, with "NETFOUR.def".
kv_mission_world(NETFOUR netfour "Compiling the mission world NETFOUR")
foreach(name BATTLE RACE PROTECT NETFOUR)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/${name}.WOR ${KV_DATA_DIR}/${name}.AIM)
endforeach()
# The crash world of the collisions' end-to-end run.
kv_mission_world(CRASH crash "Compiling the crash world")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/CRASH.WOR ${KV_DATA_DIR}/CRASH.AIM)
# The fields and unit services of the effects' runs.
kv_mission_world(FIELDS fields "Compiling the fields world")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/FIELDS.WOR ${KV_DATA_DIR}/FIELDS.AIM)
# Units a scene places, counted in their fleets, with "COUNTS.def".
kv_mission_world(COUNTS counts "Compiling the counts world")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/COUNTS.WOR ${KV_DATA_DIR}/COUNTS.AIM)
# The CLASH world with "CLASHP.def": fleet 0 is the player's, against one
# computer fleet; the team orders run end to end in it.
kv_mission_world(CLASHP clash "Compiling the mission world CLASHP")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/CLASHP.WOR ${KV_DATA_DIR}/CLASHP.AIM)
# The same world with "CLASHC.def", a weaker computer fleet: the mission the
# command screen's scripted run wins with the mouse alone.
kv_mission_world(CLASHC clash "Compiling the mission world CLASHC")
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/CLASHC.WOR ${KV_DATA_DIR}/CLASHC.AIM)
