# Builds each case (TARGET=HEADER, comma-separated in CASES) in BUILD_DIR and fails unless every
# one of them failed to find its header.
set(reached)
string(REPLACE "," ";" CASES "${CASES}")
foreach(case ${CASES})
  string(REPLACE "=" ";" parts "${case}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "." "\\." pattern "${header}")
  # GCC: "src/x/y.h: No such file or directory"; clang: "'src/x/y.h' file not found".
  if(status EQUAL 0 OR NOT output MATCHES "${pattern}'?:? *(No such file|file not found)")
    list(APPEND reached "${target}: ${header}")
    message("${target} did not fail for want of ${header}:\n${output}")
  endif()
endforeach()
if(reached)
  string(REPLACE ";" "\n  " reached "${reached}")
  message(FATAL_ERROR "headers reached against the program's order:\n  ${reached}")
endif()
list(LENGTH CASES count)
message("${count} includes against the order failed to build, as they must")
