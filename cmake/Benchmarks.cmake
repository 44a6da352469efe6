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

# The host-level A/B benchmark (bench/host-ab.sh runs it): loads the built VST3 and Debian's LV2 peers
# through the framework's plug-in hosting, so it links the framework's hosting modules itself rather
# than the product library, as the host-level tests do.
add_executable(kestrova_host_ab bench/host/HostAbBench.cpp bench/host/HostedContenders.cpp)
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
        KESTROVA_VST3_BUNDLE="$<TARGET_FILE_DIR:Kestrova_VST3>/../..")
target_include_directories(kestrova_host_ab PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Source")
add_dependencies(kestrova_host_ab Kestrova_VST3)
kestrova_set_warnings(kestrova_host_ab)
