# Command-line tools around the plug-in. Each tool keeps its logic in a small library so the tests
# can reach it without going through a process.

file(GLOB KESTROVA_RENDER_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-render/*.cpp")
list(FILTER KESTROVA_RENDER_SOURCES EXCLUDE REGEX "/main\\.cpp$")

add_library(kestrova_render_lib STATIC ${KESTROVA_RENDER_SOURCES})
kestrova_link_product(kestrova_render_lib)
target_include_directories(kestrova_render_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-render")
kestrova_set_warnings(kestrova_render_lib)

add_executable(kestrova-render "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-render/main.cpp")
kestrova_link_product(kestrova-render)
target_link_libraries(kestrova-render PRIVATE kestrova_render_lib)
kestrova_set_warnings(kestrova-render)

# The manual's generated files: the editor's pictures and the factory preset list (docs/).
file(GLOB KESTROVA_MANUAL_ASSETS_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-manual-assets/*.cpp")
list(FILTER KESTROVA_MANUAL_ASSETS_SOURCES EXCLUDE REGEX "/main\\.cpp$")

add_library(kestrova_manual_assets_lib STATIC ${KESTROVA_MANUAL_ASSETS_SOURCES})
kestrova_link_product(kestrova_manual_assets_lib)
target_include_directories(kestrova_manual_assets_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-manual-assets")
kestrova_set_warnings(kestrova_manual_assets_lib)

add_executable(kestrova-manual-assets "${CMAKE_CURRENT_SOURCE_DIR}/tools/kestrova-manual-assets/main.cpp")
kestrova_link_product(kestrova-manual-assets)
target_link_libraries(kestrova-manual-assets PRIVATE kestrova_manual_assets_lib)
kestrova_set_warnings(kestrova-manual-assets)

# Regenerates the committed copies in docs/ after a change to the editor or the factory presets.
set(KESTROVA_MANUAL_UPDATE_COMMAND "cmake --build ${CMAKE_BINARY_DIR} --target update-manual-assets")
add_custom_target(update-manual-assets
    COMMAND kestrova-manual-assets "${CMAKE_CURRENT_SOURCE_DIR}/docs"
    DEPENDS kestrova-manual-assets
    COMMENT "Writing the manual's pictures and preset list into docs/"
    VERBATIM)

if(KESTROVA_BUILD_TESTS)
    file(GLOB KESTROVA_TOOL_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/*.cpp")
    add_executable(kestrova_tool_tests ${KESTROVA_TOOL_TEST_SOURCES}
        "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/TestMain.cpp")
    kestrova_link_product(kestrova_tool_tests)
    target_link_libraries(kestrova_tool_tests PRIVATE kestrova_render_lib kestrova_manual_assets_lib GTest::gtest)
    target_compile_definitions(kestrova_tool_tests PRIVATE
        KESTROVA_RENDER_EXE="$<TARGET_FILE:kestrova-render>"
        KESTROVA_DOCS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/docs"
        KESTROVA_MANUAL_UPDATE_COMMAND="${KESTROVA_MANUAL_UPDATE_COMMAND}")
    add_dependencies(kestrova_tool_tests kestrova-render)
    kestrova_set_warnings(kestrova_tool_tests)
    gtest_discover_tests(kestrova_tool_tests DISCOVERY_MODE PRE_TEST)
endif()
