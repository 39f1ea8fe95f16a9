# The generator check on a copy of the generated files with one scene edited by hand: it must fail
# and name that file. Run with -DROOT=<source tree> -DPYTHON=<python3> -DWORK=<scratch folder>.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${ROOT}/assets/Scenes" "${ROOT}/assets/Prefabs" DESTINATION "${WORK}")
file(READ "${WORK}/Scenes/Mission1.json" scene)
string(REPLACE "\"name\": \"Scenery\"" "\"name\": \"Scenery \"" scene "${scene}")
file(WRITE "${WORK}/Scenes/Mission1.json" "${scene}")
file(REMOVE "${WORK}/Scenes/Lobby.json")
execute_process(COMMAND "${PYTHON}" "${ROOT}/tools/scenegen/gen_scenes.py" --check --against "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK}")
message("${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed an edited scene")
endif()
if(NOT out MATCHES "differs: [^\n]*Scenes/Mission1.json" OR NOT out MATCHES "missing: [^\n]*Scenes/Lobby.json")
  message(FATAL_ERROR "the check did not name the edited and the missing file")
endif()
