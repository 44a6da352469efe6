# The one layout rule, checked by ctest: a file in Source/ includes only headers of its own floor or
# of lower ones, and only the top floors and the programs around the plug-in (tests, tools, benches,
# fuzzers) include the processor. Run as: cmake -DROOT=<repository> -P CheckFloors.cmake

# Lowest first.
set(floors Dsp Core Presets Controls Editor Plugin Standalone)
set(processorUsers "^(Source/Plugin|Source/Standalone|tests|tools|bench|fuzz)/")

# Only the folders that hold code are walked: a build folder may hold anything, a Wine prefix even a
# link to the root of the file system.
file(GLOB files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
foreach(folder Source tests tools bench fuzz)
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    list(APPEND files ${found})
endforeach()
set(faults "")
foreach(file IN LISTS files)
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z]+/")
    string(REGEX MATCH "^Source/([A-Za-z]+)/" inSource "${file}")
    list(FIND floors "${CMAKE_MATCH_1}" own)
    foreach(line IN LISTS includes)
        string(REGEX MATCH "\"([A-Za-z]+)/([^\"]+)\"" target "${line}")
        set(folder "${CMAKE_MATCH_1}")
        if("${CMAKE_MATCH_2}" STREQUAL "KestrovaAudioProcessor.h" AND NOT file MATCHES "${processorUsers}")
            list(APPEND faults "${file}: includes the processor (${target})")
        endif()
        list(FIND floors "${folder}" theirs)
        if(inSource AND own GREATER_EQUAL 0 AND theirs GREATER own)
            list(APPEND faults "${file}: includes ${target} from a higher floor")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Includes against the floors (${floors}):\n${text}")
endif()
