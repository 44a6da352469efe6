# Unit tests (one executable, mirroring Source/) and the host-level tests that load the built
# bundles through the framework's plug-in hosting.

find_package(GTest REQUIRED)
include(GoogleTest)

find_program(XVFB_RUN xvfb-run)

include(UnitTestSources)

kestrova_add_unit_test_program(kestrova_tests)

# Component tests need an X display; xvfb-run supplies one when there is none.
set(KESTROVA_TEST_LAUNCHER "")
if(XVFB_RUN)
    set(KESTROVA_TEST_LAUNCHER ${XVFB_RUN} -a -s "-screen 0 1280x1024x24")
endif()

gtest_discover_tests(kestrova_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KESTROVA_BUILD_DIR=${CMAKE_BINARY_DIR}")

# The editor's save dialog is a window of its own, which the framework lays out only on a screen:
# those tests skip in the headless run above and run here, together, under a virtual display.
if(XVFB_RUN)
    add_test(NAME SaveDialogTest.UnderVirtualDisplay
        COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_tests> --gtest_filter=SaveDialogTest.*)
    set_tests_properties(SaveDialogTest.UnderVirtualDisplay PROPERTIES
        ENVIRONMENT "KESTROVA_BUILD_DIR=${CMAKE_BINARY_DIR};KESTROVA_REQUIRE_DISPLAY=1")

    # Keyboard focus, too, needs a window on a screen.
    add_test(NAME EditorKeyboardTest.UnderVirtualDisplay
        COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_tests> --gtest_filter=EditorKeyboardTest.*)
    set_tests_properties(EditorKeyboardTest.UnderVirtualDisplay PROPERTIES
        ENVIRONMENT "KESTROVA_BUILD_DIR=${CMAKE_BINARY_DIR};KESTROVA_REQUIRE_DISPLAY=1")

    # So do the controls' right-click menus.
    add_test(NAME EditorContextMenus.UnderVirtualDisplay
        COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_tests>
            --gtest_filter=EditorThrowTest.ARightClickOnAControlOpensOnlyItsMenuAndMovesNothing)
    set_tests_properties(EditorContextMenus.UnderVirtualDisplay PROPERTIES
        ENVIRONMENT "KESTROVA_BUILD_DIR=${CMAKE_BINARY_DIR};KESTROVA_REQUIRE_DISPLAY=1")
endif()

# Host-level tests: load the built VST3 and LV2 bundles as a host would.
file(GLOB KESTROVA_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/host/*.cpp")
# The factory preset list is compiled in as well, to compare the host's programs with it.
add_executable(kestrova_host_tests ${KESTROVA_HOST_TEST_SOURCES}
    "${CMAKE_CURRENT_SOURCE_DIR}/Source/Presets/FactoryPresets.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/Source/Presets/TapPatterns.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/Source/Core/TapValueIds.cpp")
target_link_libraries(kestrova_host_tests
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_utils
        PkgConfig::KESTROVA_CODECS
        GTest::gtest
        juce::juce_recommended_config_flags)
target_compile_definitions(kestrova_host_tests
    PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_FLAC=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCER_ENABLE_GPL_MODE=1
        JUCE_STANDALONE_APPLICATION=1
        KESTROVA_VST3_BINARY_DIR="$<TARGET_FILE_DIR:Kestrova_VST3>"
        KESTROVA_LV2_BUNDLE="$<TARGET_FILE_DIR:Kestrova_LV2>"
        KESTROVA_LV2_URI="urn:kestrova:kestrova"
        KESTROVA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
        KESTROVA_ARDOUR_SCRIPTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/host/ardour"
        # The host checks run the message loop themselves while audio runs on other threads.
        JUCE_MODAL_LOOPS_PERMITTED=1)
target_include_directories(kestrova_host_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Source")
find_package(X11 REQUIRED)
target_link_libraries(kestrova_host_tests PRIVATE X11::X11)
add_dependencies(kestrova_host_tests Kestrova_VST3 Kestrova_LV2)
kestrova_set_warnings(kestrova_host_tests)

# The audio-thread probe replaces the allocator and the lock functions and exports them, so that the
# loaded plug-in binaries call them too. Sanitizers own the allocator, so there it is left out.
if(NOT KESTROVA_SANITIZERS)
    target_compile_definitions(kestrova_host_tests PRIVATE KESTROVA_AUDIO_THREAD_PROBE=1)
    target_link_options(kestrova_host_tests PRIVATE
        "LINKER:--dynamic-list=${CMAKE_CURRENT_SOURCE_DIR}/tests/host/AudioThreadProbe.symbols")
    target_link_libraries(kestrova_host_tests PRIVATE ${CMAKE_DL_LIBS})
endif()

# JUCE's leak detector (compiled in debug builds) reports leaked objects when a binary unloads; such
# a report fails the test that printed it.
set(KESTROVA_LEAK_REPORT "Leaked objects detected")

# The editor checks need a display and run on their own under xvfb-run (Xvfb's default 8-bit depth
# crashes the framework when a window closes, hence the 24-bit screen).
gtest_discover_tests(kestrova_host_tests
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-*HostEditor.*:RealLv2Host.*:RealLv2Midi.*:*HostTooltip.*:*RealArdour.*"
    PROPERTIES FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}")

add_test(NAME HostEditor.OpensAndClosesWhileAudioRuns
    COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_host_tests> --gtest_filter=*HostEditor.*)
set_tests_properties(HostEditor.OpensAndClosesWhileAudioRuns PROPERTIES
    FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
    TIMEOUT 300)

# A real LV2 host from the distribution (jalv on a private JACK server with the dummy driver) runs the
# built bundle; its window needs a display, so it runs under xvfb-run as well. An instrumented bundle
# cannot load into the distribution's uninstrumented host, so the sanitizer build leaves it out.
if(NOT KESTROVA_SANITIZERS)
    add_test(NAME RealLv2Host.HasEveryParameterValue
        COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_host_tests> --gtest_filter=RealLv2Host.*)
    set_tests_properties(RealLv2Host.HasEveryParameterValue PROPERTIES
        FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
        TIMEOUT 300)

    # The same host taking MIDI: a small JACK client of ours plays bursts and MIDI into it and
    # records what it puts out.
    pkg_check_modules(KESTROVA_JACK REQUIRED IMPORTED_TARGET jack)
    add_executable(kestrova_jack_midi_player "${CMAKE_CURRENT_SOURCE_DIR}/tests/host/tools/jack-midi-player.cpp")
    target_link_libraries(kestrova_jack_midi_player PRIVATE PkgConfig::KESTROVA_JACK)
    kestrova_set_warnings(kestrova_jack_midi_player)
    add_dependencies(kestrova_host_tests kestrova_jack_midi_player)
    target_compile_definitions(kestrova_host_tests
        PRIVATE KESTROVA_JACK_MIDI_PLAYER="$<TARGET_FILE:kestrova_jack_midi_player>")

    add_test(NAME RealLv2Midi.NoteThrowsTheBurstAndControllerRidesTheFeedback
        COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_host_tests> --gtest_filter=RealLv2Midi.*)
    set_tests_properties(RealLv2Midi.NoteThrowsTheBurstAndControllerRidesTheFeedback PROPERTIES
        FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
        TIMEOUT 300)
else()
    target_compile_definitions(kestrova_host_tests PRIVATE KESTROVA_JACK_MIDI_PLAYER="")
endif()

# A real DAW from the distribution (Ardour 7, headless through its Lua session tool) runs the built
# bundles, each format in a test of its own that runs three complete sessions, and the VST3 in two
# sessions with a side chain. Ardour is
# uninstrumented like jalv, so the sanitizer build leaves it out as well. They need Ardour and gdb
# installed and take a few minutes, so they are not part of the test command: scripts/test-daw.sh
# installs what they need, turns them on and runs them (a step of its own in CI).
option(KESTROVA_DAW_TESTS "Register the tests that run the bundles in Ardour" OFF)
if(KESTROVA_DAW_TESTS AND NOT KESTROVA_SANITIZERS)
    foreach(format IN ITEMS VST3 LV2)
        add_test(NAME RealArdour.EchoesTheBurstAndRestoresItsSession/${format}
            COMMAND $<TARGET_FILE:kestrova_host_tests>
                --gtest_filter=Formats/RealArdour.EchoesTheBurstAndRestoresItsSession/${format})
        set_tests_properties(RealArdour.EchoesTheBurstAndRestoresItsSession/${format} PROPERTIES
            FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
            TIMEOUT 900)
    endforeach()
    # Two sessions whose second track feeds the VST3's side chain (the LV2 has none).
    add_test(NAME RealArdour.DucksTheEchoUnderATrackInItsSideChain/VST3
        COMMAND $<TARGET_FILE:kestrova_host_tests>
            --gtest_filter=Formats/RealArdour.DucksTheEchoUnderATrackInItsSideChain/VST3)
    set_tests_properties(RealArdour.DucksTheEchoUnderATrackInItsSideChain/VST3 PROPERTIES
        FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
        TIMEOUT 900)
endif()

# A tooltip closing over the plug-in's window, on a bare virtual display (no window manager, no
# compositor), read back from the screen.
add_test(NAME HostTooltip.ClosedTooltipLeavesNoGhost
    COMMAND ${KESTROVA_TEST_LAUNCHER} $<TARGET_FILE:kestrova_host_tests> --gtest_filter=*HostTooltip.*)
set_tests_properties(HostTooltip.ClosedTooltipLeavesNoGhost PROPERTIES
    FAIL_REGULAR_EXPRESSION "${KESTROVA_LEAK_REPORT}"
    TIMEOUT 300)

# Real-time safety: this executable replaces the global allocator to count allocations on the audio
# path, so it is kept apart from the unit tests. Sanitizers own the allocator, so it is not built
# with them.
if(NOT KESTROVA_SANITIZERS)
    file(GLOB KESTROVA_REALTIME_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/realtime/*.cpp")
    add_executable(kestrova_realtime_tests ${KESTROVA_REALTIME_TEST_SOURCES})
    kestrova_link_product(kestrova_realtime_tests)
    target_link_libraries(kestrova_realtime_tests PRIVATE GTest::gtest)
    kestrova_set_warnings(kestrova_realtime_tests)

    gtest_discover_tests(kestrova_realtime_tests DISCOVERY_MODE PRE_TEST)
endif()

# The layout's one rule: no include runs up a floor, and only the top floors and the programs around
# the plug-in include the processor (see the README's architecture section).
add_test(NAME Layout.IncludesRunDownward
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckFloors.cmake)
