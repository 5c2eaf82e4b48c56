# Cross build for macOS on x86-64, version 10.10 and later, from Linux.
#
# Debian's clang compiles against the Darwin headers and the sources of libc++
# and libc++abi that the Zig toolchain ships; Debian's ld64.lld of LLVM 16
# links against the libSystem stub of the same package (that of LLVM 14 copies
# __eh_frame without relocating it, so its unwind entries point anywhere). The headers carry the availability
# marks of the system's libraries, so a call that 10.10 lacks is an error.
#
# Cache variables, set by scripts/build-macos:
#   PACK2OPB_MACOS_SDK      the Zig package's lib directory
#   PACK2OPB_MACOS_SYSROOT  a root holding only the libSystem stub
#   PACK2OPB_MACOS_LIBCXX   libc++ and libc++abi in one static archive, built
#                           from cmake/macos-runtime; empty while building it
#   PACK2OPB_MACOS_LINKER_DIR  the directory whose ld64.lld links (default
#                           LLVM 16's)

set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_OSX_ARCHITECTURES x86_64 CACHE STRING "")
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.10 CACHE STRING "")
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")

set(PACK2OPB_MACOS_SDK "" CACHE PATH "The Zig package's lib directory")
set(PACK2OPB_MACOS_SYSROOT "" CACHE PATH "The libSystem stub for the target")
set(PACK2OPB_MACOS_LIBCXX "" CACHE FILEPATH "libc++ and libc++abi for the target")
set(PACK2OPB_MACOS_LINKER_DIR "/usr/lib/llvm-16/bin" CACHE PATH "The directory of ld64.lld")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     PACK2OPB_MACOS_SDK PACK2OPB_MACOS_SYSROOT PACK2OPB_MACOS_LIBCXX PACK2OPB_MACOS_LINKER_DIR)
if(NOT EXISTS "${PACK2OPB_MACOS_LINKER_DIR}/ld64.lld")
  message(FATAL_ERROR "no ld64.lld in PACK2OPB_MACOS_LINKER_DIR='${PACK2OPB_MACOS_LINKER_DIR}'; "
                      "install lld-16")
endif()
if(NOT IS_DIRECTORY "${PACK2OPB_MACOS_SDK}/libc/include/any-macos-any")
  message(FATAL_ERROR "PACK2OPB_MACOS_SDK='${PACK2OPB_MACOS_SDK}' holds no Darwin headers; "
                      "run scripts/build-macos")
endif()

set(target x86_64-apple-macosx10.10)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${target})
set(CMAKE_CXX_COMPILER_TARGET ${target})
set(CMAKE_AR llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL llvm-install-name-tool CACHE FILEPATH "")

# The program and libc++ agree on the library's ABI; the Zig package has no
# __config_site and takes these as definitions instead.
set(sdk "${PACK2OPB_MACOS_SDK}")
set(headers
    "-nostdlibinc -nostdinc++"
    "-isystem ${sdk}/libcxx/include -isystem ${sdk}/libcxxabi/include"
    "-isystem ${sdk}/libc/include/x86_64-macos.11-none"
    "-isystem ${sdk}/libc/include/any-macos.11-any"
    "-isystem ${sdk}/libc/include/any-macos-any"
    "-D_LIBCPP_ABI_VERSION=1 -D_LIBCPP_ABI_NAMESPACE=__1")
string(JOIN " " headers ${headers})
set(checks "-Wall -Wextra -Werror -Werror=unguarded-availability -Werror=unguarded-availability-new")
set(CMAKE_C_FLAGS_INIT "${headers} ${checks}")
set(CMAKE_CXX_FLAGS_INIT "${headers} ${checks}")

# The driver passes ld64.lld "-platform_version macos 10.10 ..." and -lSystem;
# the compile-only flags above mean nothing to a link, and are not warned of.
# -B makes it take ld64.lld from the linker's directory before its own.
set(link "-fuse-ld=lld -B${PACK2OPB_MACOS_LINKER_DIR} -Qunused-arguments -nostdlib++")
string(APPEND link " -L${PACK2OPB_MACOS_SYSROOT}/usr/lib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link}")
if(PACK2OPB_MACOS_LIBCXX)
  set(CMAKE_CXX_STANDARD_LIBRARIES "${PACK2OPB_MACOS_LIBCXX}")
else()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()

# Libraries are taken from the target's root, never from the host's.
set(CMAKE_FIND_ROOT_PATH "${PACK2OPB_MACOS_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
