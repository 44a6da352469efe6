# The unit tests' sources, mirroring Source/: one list for the Linux test program and its Windows
# build, so that both run the same tests.
file(GLOB_RECURSE KESTROVA_TEST_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Core/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Dsp/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Presets/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Controls/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Editor/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/Standalone/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")

# A test program of those sources, for the platform being built.
function(kestrova_add_unit_test_program target)
    add_executable(${target} ${KESTROVA_TEST_SOURCES})
    kestrova_link_product(${target})
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    kestrova_set_warnings(${target})
endfunction()
