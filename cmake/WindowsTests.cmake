# Tests of the Windows build, run under Wine by scripts/test-windows: a small host program that
# loads the built VST3 through the framework's VST3 hosting, as a Windows host would, a test
# program that links the product library for what only shows in-process (the user preset folder),
# and the unit tests of the Linux build, compiled by this compiler against this build's library.

# GoogleTest from Debian's source package, built with the cross compiler.
set(KESTROVA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${KESTROVA_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

file(GLOB KESTROVA_WINDOWS_HOST_TEST_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/host/*.cpp")
add_executable(kestrova_windows_host_tests ${KESTROVA_WINDOWS_HOST_TEST_SOURCES})
target_link_libraries(kestrova_windows_host_tests
    PRIVATE
        juce::juce_audio_processors
        PkgConfig::KESTROVA_CODECS
        GTest::gtest
        juce::juce_recommended_config_flags)
target_compile_definitions(kestrova_windows_host_tests
    PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_FLAC=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCER_ENABLE_GPL_MODE=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        # The version the plug-in should report: the project's own.
        KESTROVA_EXPECTED_VERSION="${PROJECT_VERSION}")
add_dependencies(kestrova_windows_host_tests Kestrova_VST3)
kestrova_set_warnings(kestrova_windows_host_tests)

file(GLOB KESTROVA_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/product/*.cpp")
add_executable(kestrova_windows_tests ${KESTROVA_WINDOWS_TEST_SOURCES}
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/TestMain.cpp")
kestrova_link_product(kestrova_windows_tests)
target_link_libraries(kestrova_windows_tests PRIVATE GTest::gtest)
kestrova_set_warnings(kestrova_windows_tests)

# The unit tests find their fixtures relative to their sources (or to the build folder, as ccache
# rewrites source paths), so scripts/test-windows runs them from the build folder.
include(UnitTestSources)
kestrova_add_unit_test_program(kestrova_windows_unit_tests)
