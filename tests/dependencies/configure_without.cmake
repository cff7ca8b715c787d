# Configures SOURCE into a fresh WORK folder with the library NAME hidden; the configure must fail
# and say which Debian package (PACKAGE) to install.
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_DISABLE_FIND_PACKAGE_${NAME}=TRUE
          -DSTUNTLINE_TESTS=ON -DSTUNTLINE_BENCH=ON
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK})
if(rc EQUAL 0)
  message(FATAL_ERROR "configured without ${NAME}:\n${out}${err}")
endif()
# CMake wraps long messages: the package name ends at a space or a line break.
string(REGEX MATCH "install the Debian package ${PACKAGE}[ \n]" named "${err}")
if(NOT named)
  message(FATAL_ERROR "the failed configure without ${NAME} does not name ${PACKAGE}:\n${err}")
endif()
message(STATUS "without ${NAME}: stops and names ${PACKAGE}")
