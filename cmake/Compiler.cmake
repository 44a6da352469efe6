# Compiler cache and warnings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Paths inside the checkout are hashed relative to the build folder, so clones in other folders
    # (CI's fresh clone, a second work tree) reuse each other's compiled objects.
    set(KESTROVA_CCACHE_LAUNCHER
        "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${KESTROVA_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTROVA_CCACHE_LAUNCHER})
endif()

# Warnings for the product's own sources (not for the framework's module sources).
function(kestrova_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wno-unused-parameter)
endfunction()
