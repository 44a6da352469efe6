# System dependencies: the framework from Debian's juce-modules-source, the codecs whose
# bundled copies Debian removed from it, and the XML parser for outside text.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Image and compression codecs the framework's graphics and core modules use; FLAC for
# reading and writing audio files. Ogg Vorbis is switched off in the framework instead.
# The Windows build has no FLAC (the framework's FLAC support is off there).
set(KESTROVA_CODEC_MODULES libpng libjpeg zlib)
if(WIN32)
    # Static archives only (never a DLL's import library): the VST3 must load with nothing
    # beside it but Windows' own DLLs.
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
else()
    list(APPEND KESTROVA_CODEC_MODULES flac)
endif()
pkg_check_modules(KESTROVA_CODECS REQUIRED IMPORTED_TARGET ${KESTROVA_CODEC_MODULES})

# expat reads every XML text that comes from outside (host state blocks, preset files); the
# framework's own parser is not used on it.
pkg_check_modules(KESTROVA_EXPAT REQUIRED IMPORTED_TARGET expat)
