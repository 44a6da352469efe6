# libFuzzer targets for the parsers of outside input: the host state block and the user preset file.
# Built only in a fuzzer build (scripts/fuzz.sh). What one input goes through is shared with the
# corpus tests of the unit tests (tests/support/ParserExercises.cpp).

if(NOT KESTROVA_BUILD_FUZZERS)
    return()
endif()

foreach(name StateBlock PresetFile)
    string(TOLOWER "${name}" lower)
    set(target "kestrova_fuzz_${lower}")
    add_executable(${target}
        "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}Fuzzer.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/ParserExercises.cpp")
    kestrova_link_product(${target})
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    kestrova_set_warnings(${target})
endforeach()

# Writes the seed corpora (run by hand; the output is committed under tests/fixtures/fuzz).
add_executable(kestrova_fuzz_seeds "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/MakeSeeds.cpp")
kestrova_link_product(kestrova_fuzz_seeds)
kestrova_set_warnings(kestrova_fuzz_seeds)
