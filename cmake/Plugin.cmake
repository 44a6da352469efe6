# The plug-in: one static library (the target `Kestrova`) holds all product code and the
# framework modules; the VST3, LV2 and Standalone formats, the tests, the benchmarks and
# the tools link it.

# Windows gets the VST3 only.
if(WIN32)
    set(KESTROVA_DEFAULT_FORMATS VST3)
else()
    set(KESTROVA_DEFAULT_FORMATS VST3 LV2 Standalone)
endif()
set(KESTROVA_FORMATS ${KESTROVA_DEFAULT_FORMATS} CACHE STRING "Plug-in formats to build")

juce_add_plugin(Kestrova
    PRODUCT_NAME "Kestrova"
    COMPANY_NAME "Kestrova"
    PLUGIN_MANUFACTURER_CODE Wexo
    PLUGIN_CODE Ksva
    VERSION ${PROJECT_VERSION}
    FORMATS ${KESTROVA_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Delay Reverb
    LV2URI "urn:kestrova:kestrova"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Debian's framework build ignores the LV2URI argument above and would fall back to the
# product name, so the LV2 wrapper gets the URI directly. It is kept free of dots so that
# hosts' command-line tools never take it for a file path.
if(TARGET Kestrova_LV2)
    target_compile_definitions(Kestrova_LV2 PRIVATE JucePlugin_LV2URI="urn:kestrova:kestrova")
endif()

file(GLOB_RECURSE KESTROVA_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/Source/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/Source/*.h")
# The standalone application belongs to the standalone target alone (below).
set(KESTROVA_STANDALONE_APP_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/Source/Standalone/KestrovaStandaloneApp.cpp")
list(REMOVE_ITEM KESTROVA_SOURCES "${KESTROVA_STANDALONE_APP_SOURCE}")
target_sources(Kestrova PRIVATE ${KESTROVA_SOURCES})

# The standalone app is the framework's standalone window with the app's own tempo in its title
# bar, so the framework's default application is replaced by ours there; the plug-in formats are
# unaffected.
if(TARGET Kestrova_Standalone)
    target_compile_definitions(Kestrova_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    target_sources(Kestrova_Standalone PRIVATE "${KESTROVA_STANDALONE_APP_SOURCE}")
endif()
target_include_directories(Kestrova PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")

include(Resources OPTIONAL)
include(WebAddresses)

target_compile_definitions(Kestrova
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCER_ENABLE_GPL_MODE=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0)

# Windows fetches web pages through WinINet rather than curl, and has no FLAC library of ours.
if(WIN32)
    target_compile_definitions(Kestrova PUBLIC JUCE_USE_CURL=0 JUCE_USE_FLAC=0)
else()
    target_compile_definitions(Kestrova PUBLIC JUCE_USE_CURL=1 JUCE_USE_FLAC=1)
endif()

target_link_libraries(Kestrova
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::KESTROVA_EXPAT
    PUBLIC
        PkgConfig::KESTROVA_CODECS
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

kestrova_set_warnings(Kestrova)

# Targets outside the plug-in (tests, benchmarks, tools) see the framework's headers with the
# very same module settings as the library they link.
function(kestrova_link_product target)
    target_link_libraries(${target} PRIVATE Kestrova)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Kestrova,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Kestrova,COMPILE_DEFINITIONS>)
endfunction()
