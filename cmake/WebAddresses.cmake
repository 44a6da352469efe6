# The maker's web addresses the editor uses: the site both header links open and the version
# endpoint of the update check. Build settings, so a release build names the real server; the
# defaults sit under example.com, which is reserved for documentation, so no stranger's server can
# ever answer a build that forgot to set them.

set(KESTROVA_WEBSITE_URL "https://kestrova.example.com/"
    CACHE STRING "Web site the editor's version and update links open")
set(KESTROVA_VERSION_URL "https://kestrova.example.com/version.json"
    CACHE STRING "Version endpoint (a JSON object with a \"version\" member) the editor's update check asks")

foreach(address IN ITEMS KESTROVA_WEBSITE_URL KESTROVA_VERSION_URL)
    if(NOT "${${address}}" MATCHES "^https://")
        message(WARNING "${address} (${${address}}) is not an HTTPS address")
    endif()
endforeach()

set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/Source/Editor/ProductLinks.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS
        "KESTROVA_WEBSITE_URL=\"${KESTROVA_WEBSITE_URL}\""
        "KESTROVA_VERSION_URL=\"${KESTROVA_VERSION_URL}\"")
