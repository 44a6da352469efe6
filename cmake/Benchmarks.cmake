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
