# Runs `qv7pack check` on the demo archive and info text in DIR. Its report goes to
# DIR/check.txt; a problem (or any other failure) fails the build and shows the report.
# Run as: cmake -DQV7PACK=... -DDIR=... -P check.cmake
execute_process(
  COMMAND ${QV7PACK} check qv7_inv.dat qv7_inf.dat
  WORKING_DIRECTORY ${DIR}
  OUTPUT_FILE ${DIR}/check.txt.new
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(status EQUAL 0)
  file(RENAME ${DIR}/check.txt.new ${DIR}/check.txt)
else()
  file(READ ${DIR}/check.txt.new report)
  file(REMOVE ${DIR}/check.txt.new ${DIR}/check.txt)
  message(NOTICE "${report}${errors}")
  message(FATAL_ERROR "qv7pack check failed on the demo data in ${DIR} (status ${status})")
endif()
