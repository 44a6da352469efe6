# Binary resources compiled into the product: the two Saira Condensed typefaces and the logo.
# They come from Resources/ as committed files (Resources/scripts/ made them), so the build needs
# no network. The generated header is BinaryData.h, namespace BinaryData.

set(KESTROVA_RESOURCE_FILES
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/SairaCondensed-Regular.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/SairaCondensed-SemiBold.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/Logo.png")

juce_add_binary_data(KestrovaResources SOURCES ${KESTROVA_RESOURCE_FILES})

# The framework's rule only depends on the list of file names; without this a changed font or
# logo would not be re-embedded until the list itself changed.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_KestrovaResources/JuceLibraryCode/BinaryData1.cpp"
    DEPENDS ${KESTROVA_RESOURCE_FILES}
    APPEND)

# The plug-in formats are shared libraries that link the product library.
set_target_properties(KestrovaResources PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Kestrova PUBLIC KestrovaResources)
