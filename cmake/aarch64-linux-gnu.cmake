# Cross build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu
# (the cross-arm64 preset). The target's libraries and headers are those of
# libc6-dev-arm64-cross under /usr/aarch64-linux-gnu; the programs that run
# at build time come from a nested build for this machine
# (cmake/HostTools.cmake), and the tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(SCRIVETTE_TARGET_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${SCRIVETTE_TARGET_ROOT})
# Tools from this machine; libraries, headers and CMake packages only from
# the target's root, so no x86 library is picked up by mistake.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What runs a target program here: add_test, gtest_discover_tests and a
# test that starts one of the built programs use it.
find_program(SCRIVETTE_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SCRIVETTE_QEMU} -L ${SCRIVETTE_TARGET_ROOT})
