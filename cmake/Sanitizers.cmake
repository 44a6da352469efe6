# Instrumented builds, each in a folder of its own: the sanitizer build of the tests
# (scripts/test-sanitizers.sh) and the fuzzer build (scripts/fuzz.sh). The flags apply to every target
# defined after this file, the framework's modules included.

# Build type "Sanitize": AddressSanitizer and UndefinedBehaviorSanitizer, optimised lightly so that
# the tests keep a usable speed. NDEBUG is not set, so the framework's debug checks and its leak
# detector are on. The vptr check is left out: the host tests hold two copies of the framework (their
# own and the plug-in's), whose identical interface types have distinct type information, so every
# call across the plug-in boundary would be reported.
option(KESTROVA_SANITIZERS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTROVA_SANITIZERS)
    set(CMAKE_C_FLAGS_SANITIZE "-O1 -g")
    set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)

    # The framework's FLAC decoder shifts negative samples left (undefined before C++20, harmless with
    # these compilers); that one check is left out of the framework's audio formats module.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift-base")

    # The framework's MemoryBlock copies an empty block with memcpy (nullptr, nullptr, 0), which the
    # nonnull check reports although nothing is read or written; that check is left out of the core
    # module.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=nonnull-attribute")
endif()

# Build type "Fuzz" (Debian's clang): libFuzzer's coverage instrumentation with the address and
# undefined behaviour sanitizers; the fuzz targets are defined in cmake/Fuzzers.cmake.
option(KESTROVA_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)
if(KESTROVA_BUILD_FUZZERS)
    set(CMAKE_C_FLAGS_FUZZ "-O1 -g -DNDEBUG")
    set(CMAKE_CXX_FLAGS_FUZZ "-O1 -g -DNDEBUG")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
