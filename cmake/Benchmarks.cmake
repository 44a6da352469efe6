# Google Benchmark programs: one executable per bench/*.cpp. They print figures and judge nothing.

find_package(benchmark REQUIRED)

file(GLOB KESTROVA_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")
foreach(source IN LISTS KESTROVA_BENCH_SOURCES)
    get_filename_component(name "${source}" NAME_WE)
    set(target "bench_${name}")
    add_executable(${target} "${source}")
    kestrova_link_product(${target})
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
    kestrova_set_warnings(${target})
endforeach()

# The benchmark's floor: a VST3 that does nothing but read as many parameters per block as Kestrova,
# built with the same framework and format, so that the benchmark can tell the wrapper's cost per
# block from Kestrova's own. Not a product: it is built for the benchmark alone.
juce_add_plugin(KestrovaFloor
    PRODUCT_NAME "KestrovaFloor"
    COMPANY_NAME "Kestrova"
    PLUGIN_MANUFACTURER_CODE Wexo
    PLUGIN_CODE Kflr
    VERSION 1.0.0
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)
target_sources(KestrovaFloor PRIVATE bench/floor/FloorProcessor.cpp)
target_include_directories(KestrovaFloor PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Source")
target_compile_definitions(KestrovaFloor
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCER_ENABLE_GPL_MODE=1)
target_link_libraries(KestrovaFloor
    PRIVATE
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags)
kestrova_set_warnings(KestrovaFloor)

# The host-level A/B benchmark (bench/host-ab.sh runs it): loads the built VST3s and Debian's LV2 peers
# through the framework's plug-in hosting, so it links the framework's hosting modules itself rather
# than the product library, as the host-level tests do.
file(GLOB KESTROVA_HOST_AB_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/host/*.cpp")
add_executable(kestrova_host_ab ${KESTROVA_HOST_AB_SOURCES})
target_link_libraries(kestrova_host_ab
    PRIVATE
        juce::juce_audio_processors
        PkgConfig::KESTROVA_CODECS
        juce::juce_recommended_config_flags)
target_compile_definitions(kestrova_host_ab
    PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCER_ENABLE_GPL_MODE=1
        JUCE_STANDALONE_APPLICATION=1
        KESTROVA_VST3_BUNDLE="$<TARGET_FILE_DIR:Kestrova_VST3>/../.."
        KESTROVA_FLOOR_VST3_BUNDLE="$<TARGET_FILE_DIR:KestrovaFloor_VST3>/../..")
target_include_directories(kestrova_host_ab PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Source")
add_dependencies(kestrova_host_ab Kestrova_VST3 KestrovaFloor_VST3)
kestrova_set_warnings(kestrova_host_ab)
