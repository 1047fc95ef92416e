# Cross-building for 64-bit Windows with Debian's mingw-w64 (GCC, posix threads):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Everything is linked statically (the GCC and C++ run-times, winpthreads, zlib), so that the
# programs need only the DLLs every Windows has; release builds are stripped.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV7_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV7_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV7_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QV7_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QV7_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's static library: its import library (libz.dll.a) would tie the programs to zlib1.dll,
# which Wine happens to ship and Windows does not.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
