# The interface's images are drawn by a small console program at build time; it also writes the
# source that embeds them (and the vendored font) into the product library. Nothing generated is
# committed. The program is built for the machine that builds, as a dependency of the library, so
# building only the plug-in targets builds and runs it too.

# The sanitizer builds take the images that the plain build drew: they are the same bytes, and
# drawing them again means building JUCE's graphics once more.
set(QUILLMOOR_RESOURCES_FROM "" CACHE PATH
    "Folder holding the images and ResourcesData.cpp drawn by another build of this project (empty: draw them here)")

file(GLOB QUILLMOOR_RESGEN_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/generator/*.cpp")

# The generator's art layer on its own, against the product library's framework: the threaded
# tests drive its text from several workers at once, and the ThreadSanitizer build's generator
# links the same objects. Built only for what links it.
add_library(quillmoor_art STATIC EXCLUDE_FROM_ALL "${CMAKE_CURRENT_LIST_DIR}/generator/Art.cpp")
quillmoor_warnings(quillmoor_art)
target_link_libraries(quillmoor_art PUBLIC quillmoor_headers)

if(QUILLMOOR_RESOURCES_FROM)
    set(QUILLMOOR_RES_SOURCE "${QUILLMOOR_RESOURCES_FROM}/ResourcesData.cpp")
    if(NOT EXISTS "${QUILLMOOR_RES_SOURCE}")
        message(FATAL_ERROR "QUILLMOOR_RESOURCES_FROM: no ${QUILLMOOR_RES_SOURCE}; build the target quillmoor_resources in that build first")
    endif()
    target_sources(K480Quillmoor PRIVATE "${QUILLMOOR_RES_SOURCE}")

    # The generator draws its images on several threads: the ThreadSanitizer build builds it too,
    # and the sanitizer step runs it there once, so that a data race in its drawing fails the run.
    # It links the framework that this build has already compiled with the product, instead of
    # compiling its own copy.
    if(QUILLMOOR_TSAN)
        set(QUILLMOOR_RESGEN_OWN_SOURCES ${QUILLMOOR_RESGEN_SOURCES})
        list(FILTER QUILLMOOR_RESGEN_OWN_SOURCES EXCLUDE REGEX "/Art\\.cpp$")
        add_executable(quillmoor_resgen EXCLUDE_FROM_ALL ${QUILLMOOR_RESGEN_OWN_SOURCES})
        target_link_libraries(quillmoor_resgen PRIVATE quillmoor_art PkgConfig::LIBDEFLATE)
    endif()
else()
    juce_add_console_app(quillmoor_resgen PRODUCT_NAME "quillmoor_resgen")
    target_sources(quillmoor_resgen PRIVATE ${QUILLMOOR_RESGEN_SOURCES})

    target_compile_definitions(quillmoor_resgen PRIVATE
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STANDALONE_APPLICATION=1)

    target_link_libraries(quillmoor_resgen PRIVATE
        juce::juce_graphics
        juce::juce_recommended_config_flags
        PkgConfig::LIBDEFLATE)

    # A build tool, never instrumented: a sanitizer build that draws its own images would otherwise
    # run it under their runtimes and fail on leak reports of the framework's process-lifetime
    # singletons.
    target_compile_options(quillmoor_resgen PRIVATE -fno-sanitize=all)
    target_link_options(quillmoor_resgen PRIVATE -fno-sanitize=all)

    set(QUILLMOOR_RES_DIR "${CMAKE_BINARY_DIR}/resources")
    set(QUILLMOOR_RES_FONT_DIR "${CMAKE_CURRENT_LIST_DIR}/fonts")
    set(QUILLMOOR_RES_SOURCE "${QUILLMOOR_RES_DIR}/ResourcesData.cpp")

    add_custom_command(
        OUTPUT "${QUILLMOOR_RES_SOURCE}"
        COMMAND quillmoor_resgen generate "${QUILLMOOR_RES_DIR}" "${QUILLMOOR_RES_FONT_DIR}"
        DEPENDS quillmoor_resgen
            "${QUILLMOOR_RES_FONT_DIR}/DejaVuSans.ttf"
            "${QUILLMOOR_RES_FONT_DIR}/DejaVuSans-Bold.ttf"
        COMMENT "Drawing the interface images"
        VERBATIM)

    target_sources(K480Quillmoor PRIVATE "${QUILLMOOR_RES_SOURCE}")

    # A review aid: every image scaled down on one sheet, and the editor's look composed from
    # the backgrounds and strips (build/resources/contact-sheet.png, build/resources/preview.png).
    add_custom_target(quillmoor_contact_sheet
        COMMAND quillmoor_resgen contact-sheet "${QUILLMOOR_RES_DIR}" "${QUILLMOOR_RES_FONT_DIR}" "${QUILLMOOR_RES_DIR}/contact-sheet.png"
        COMMAND quillmoor_resgen preview "${QUILLMOOR_RES_DIR}" "${QUILLMOOR_RES_DIR}/preview.png"
        DEPENDS "${QUILLMOOR_RES_SOURCE}"
        VERBATIM)

    # What the other builds wait for before they take the images.
    add_custom_target(quillmoor_resources DEPENDS "${QUILLMOOR_RES_SOURCE}")
endif()
