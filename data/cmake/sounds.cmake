# The sound set: every wave made by kvtool from data/sounds/sounds.txt, and
# the seven music waves: our scores compiled to MIDI files and played by the
# game's own sequencer through kvtool's instruments.
set(KV_SOUND_LIST ${CMAKE_SOURCE_DIR}/data/sounds/sounds.txt)
add_custom_command(OUTPUT ${KV_DATA_DIR}/sounds.stamp
  COMMAND $<TARGET_FILE:kvtool> sound synth ${KV_SOUND_LIST} ${KV_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KV_DATA_DIR}/sounds.stamp
  DEPENDS kvtool ${KV_SOUND_LIST}
  COMMENT "Making the sound set"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/sounds.stamp)

file(MAKE_DIRECTORY ${KV_DATA_DIR}/music)
foreach(piece intro briefing menu battle1 battle2 battle3 battle4)
  set(score ${CMAKE_SOURCE_DIR}/data/music/${piece}.txt)
  add_custom_command(OUTPUT ${KV_DATA_DIR}/music/${piece}.mid ${KV_DATA_DIR}/music/${piece}.wav
    COMMAND $<TARGET_FILE:kvtool> midi build ${score} ${KV_DATA_DIR}/music/${piece}.mid
    COMMAND $<TARGET_FILE:kvtool> midi render music/${piece}.mid music/${piece}.wav
    DEPENDS kvtool ${score}
    COMMENT "Making the music ${piece}"
    VERBATIM)
  list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/music/${piece}.wav)
endforeach()
