# The sanitizer builds, each in a folder of its own; WBM_SANITIZE picks one:
# - "address" (or ON; scripts/sanitize.sh, in build-sanitize/): AddressSanitizer and
#   UndefinedBehaviorSanitizer over everything compiled, the framework included, stopping at
#   the first finding; with clang also the coverage instrumentation that the state fuzzer and
#   the host session fuzzer need.
# - "thread" (scripts/tsan.sh, in build-tsan/): ThreadSanitizer over everything compiled, for
#   the test that drives the plug-in from a host's threads at once.
set(WBM_SANITIZE OFF CACHE STRING "Sanitizer build: OFF, address (or ON) or thread")
set_property(CACHE WBM_SANITIZE PROPERTY STRINGS OFF ON address thread)

set(WBM_THREAD_SANITIZER OFF)
set(WBM_ADDRESS_SANITIZER OFF)
if(WBM_SANITIZE STREQUAL "thread")
    set(WBM_THREAD_SANITIZER ON)
elseif(WBM_SANITIZE)
    set(WBM_ADDRESS_SANITIZER ON)
endif()

if(WBM_ADDRESS_SANITIZER)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()

    # The windowing, drawing and device modules take most of the build and play no part in
    # the engine tests or in state loading: they are compiled plainly, without sanitizers.
    foreach(module juce_gui_basics juce_graphics juce_gui_extra juce_audio_devices juce_audio_formats juce_audio_utils)
        set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp"
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O0")
    endforeach()
endif()

# The framework is instrumented too: its value trees, timers, message queue and parameter
# listeners are where the threads meet, and code the sanitizer does not see would hide the
# ordering that its locks and atomics give.
if(WBM_THREAD_SANITIZER)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
