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
