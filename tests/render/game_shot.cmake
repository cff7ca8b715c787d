# One screenshot of the game in a window under Xvfb, then checked for real content.
# -D GAME=... CHECK=... XVFB=... SCENE=... FRAMES=... OUT=... HOME=... [HOLD=...] [BAND="y0 y1"]
file(MAKE_DIRECTORY ${HOME})
set(args --window --frames ${FRAMES} --config probe.timeout_seconds=1 --screenshot ${OUT})
if(SCENE)
  list(APPEND args --scene ${SCENE})
endif()
if(HOLD)
  list(APPEND args --hold ${HOLD})
endif()
file(REMOVE ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${HOME}/data XDG_STATE_HOME=${HOME}/state
          ${XVFB} -a -s "-screen 0 1280x720x24" ${GAME} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game failed (${rc}):\n${out}\n${err}")
endif()
set(band)
if(BAND)
  separate_arguments(b UNIX_COMMAND "${BAND}")
  set(band --band ${b})
endif()
execute_process(COMMAND ${CHECK} ${OUT} 1280 720 ${band} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshot ${OUT} does not show real content")
endif()
