# Cross build for 64-bit Windows with Debian's MinGW-w64 (the -posix thread model, which the
# framework's std::thread and std::mutex use).
#
# KESTROVA_MINGW_DEPS names the prefix holding the static libpng and libjpeg built for MinGW
# (scripts/build-windows makes it); pkg-config and the find_* commands look there and in the
# MinGW system folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTROVA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTROVA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTROVA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTROVA_MINGW_TRIPLE}-windres)

# Try-compile projects get the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTROVA_MINGW_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTROVA_MINGW_TRIPLE})
if(KESTROVA_MINGW_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${KESTROVA_MINGW_DEPS}")
    set(ENV{PKG_CONFIG_LIBDIR} "${KESTROVA_MINGW_DEPS}/lib/pkgconfig:/usr/${KESTROVA_MINGW_TRIPLE}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${KESTROVA_MINGW_TRIPLE}/lib/pkgconfig")
endif()

# Programs (juceaide, pkg-config) come from the build machine; libraries and headers from the
# MinGW folders. Packages are looked up in both, so that the framework's CMake package, which
# Debian installs for the build machine, is still found.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_PREFIX_PATH "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake")

# The framework's large module sources can exceed the default COFF section limit.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

set(KESTROVA_MINGW_STATIC_LINK "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KESTROVA_MINGW_STATIC_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KESTROVA_MINGW_STATIC_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KESTROVA_MINGW_STATIC_LINK}")

# Release binaries ship without symbols: that halves the VST3.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
