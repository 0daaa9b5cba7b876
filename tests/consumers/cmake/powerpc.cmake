# SPDX-License-Identifier: MIT
# A toolchain file for 32-bit big-endian PowerPC Linux, as a project that
# cross-builds would have: PELK_CROSS_COMPILE is the tools' prefix and
# CMAKE_FIND_ROOT_PATH the tree the target's packages are installed in.
# Programs are static, so that qemu-ppc runs them as they are.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_C_COMPILER ${PELK_CROSS_COMPILE}gcc)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Only the target's tree, never the build machine's, for its packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
