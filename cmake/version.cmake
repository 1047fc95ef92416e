# Writes OUT, the definition of the programs' version, where it changed: VERSION (the
# project's), and in a git checkout after a "+" the commit's description unless it is the tag
# vVERSION itself: 1.0.0+g5f5ff7e, 1.0.0+3.g5f5ff7e (three commits after v1.0.0), with .dirty
# for uncommitted changes. Run at every build: cmake -DVERSION=... -DSOURCE=... -DOUT=... -P
execute_process(COMMAND git -C ${SOURCE} describe --tags --match v* --always --dirty
                OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(text ${VERSION})
if(NOT failed AND NOT described STREQUAL "")
  if(described MATCHES "^v${VERSION}(-|$)")
    string(REGEX REPLACE "^v${VERSION}-?" "" described "${described}")
  elseif(described MATCHES "^v")
    string(REGEX REPLACE "^v[^-]*-" "" described "${described}")  # another release's tag
  else()
    set(described "g${described}")  # no tag: the commit's abbreviated hash
  endif()
  string(REPLACE "-" "." described "${described}")
  if(NOT described STREQUAL "")
    set(text "${VERSION}+${described}")
  endif()
endif()
set(source "// Written by cmake/version.cmake at each build.
#include \"shared/version/version.h\"

namespace version {

const char* const kText = \"${text}\";

}  // namespace version
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT source STREQUAL "${old}")
  file(WRITE ${OUT} "${source}")
endif()
