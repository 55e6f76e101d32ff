# The fleet's voices, English into languag0/ and French into languag1/,
# spoken by espeak-ng from our words in data/voices/voices.txt.
find_program(KV_ESPEAK espeak-ng REQUIRED)
set(KV_VOICE_WORDS ${CMAKE_SOURCE_DIR}/data/voices/voices.txt)
set(KV_VOICE_SCRIPT ${CMAKE_SOURCE_DIR}/tools/voices/make_voices.cmake)
add_custom_command(OUTPUT ${KV_DATA_DIR}/voices.stamp
  COMMAND ${CMAKE_COMMAND} -DWORDS=${KV_VOICE_WORDS} -DOUT=${KV_DATA_DIR} -DESPEAK=${KV_ESPEAK} -P ${KV_VOICE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${KV_DATA_DIR}/voices.stamp
  DEPENDS ${KV_VOICE_WORDS} ${KV_VOICE_SCRIPT}
  COMMENT "Making the fleet's voices"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/voices.stamp)

# The briefings' and intros' lines, from data/maps/briefings.txt.
set(KV_BRIEFING_LINES ${CMAKE_SOURCE_DIR}/data/maps/briefings.txt)
add_custom_command(OUTPUT ${KV_DATA_DIR}/briefing_voices.stamp
  COMMAND ${CMAKE_COMMAND} -DWORDS=${KV_VOICE_WORDS} -DLINES=${KV_BRIEFING_LINES} -DOUT=${KV_DATA_DIR}
    -DESPEAK=${KV_ESPEAK} -P ${KV_VOICE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${KV_DATA_DIR}/briefing_voices.stamp
  DEPENDS ${KV_VOICE_WORDS} ${KV_BRIEFING_LINES} ${KV_VOICE_SCRIPT}
  COMMENT "Speaking the briefings"
  VERBATIM)
list(APPEND KV_DATA_OUTPUTS ${KV_DATA_DIR}/briefing_voices.stamp)
