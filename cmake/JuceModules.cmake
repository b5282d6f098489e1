# The JUCE modules, compiled once into a static library that the engine, the editor, the
# plug-in, the tests and the benchmark share.

set(WBM_JUCE_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    # The standalone program offers JACK beside ALSA; libjack is loaded only when JACK is chosen.
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="${WBM_PRODUCT_NAME}")

set(WBM_JUCE_MODULES
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_dsp)

# Adds a static library of the JUCE modules with the given extra definitions.
function(wbm_add_juce_library target)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE ${WBM_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags $<TARGET_NAME_IF_EXISTS:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>)
    target_compile_definitions(${target}
        PUBLIC ${WBM_JUCE_DEFINITIONS} ${ARGN}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

wbm_add_juce_library(WellenbildmeisterJuce)
