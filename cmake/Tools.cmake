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

if(KESTROVA_BUILD_TESTS)
    file(GLOB KESTROVA_TOOL_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/*.cpp")
    add_executable(kestrova_tool_tests ${KESTROVA_TOOL_TEST_SOURCES}
        "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/TestMain.cpp")
    kestrova_link_product(kestrova_tool_tests)
    target_link_libraries(kestrova_tool_tests PRIVATE kestrova_render_lib GTest::gtest)
    target_compile_definitions(kestrova_tool_tests PRIVATE KESTROVA_RENDER_EXE="$<TARGET_FILE:kestrova-render>")
    add_dependencies(kestrova_tool_tests kestrova-render)
    kestrova_set_warnings(kestrova_tool_tests)
    gtest_discover_tests(kestrova_tool_tests DISCOVERY_MODE PRE_TEST)
endif()
