# The sanitizer build (scripts/sanitize.sh, in build-sanitize/): AddressSanitizer and
# UndefinedBehaviorSanitizer over everything compiled, the framework included, stopping at the
# first finding; with clang also the coverage instrumentation that the state fuzzer needs.
option(WBM_SANITIZE "Build the engine tests and the state fuzzer with sanitizers" OFF)

if(WBM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()

# The windowing, drawing and device modules take most of the build and play no part in the
# engine tests or in state loading: they are compiled plainly, without sanitizers.
if(WBM_SANITIZE)
    foreach(module juce_gui_basics juce_graphics juce_gui_extra juce_audio_devices juce_audio_formats juce_audio_utils)
        set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp"
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O0")
    endforeach()
endif()
