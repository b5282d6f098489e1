# The two deliverables, the VST3 module and the standalone program, built from one target.
juce_add_plugin(Wellenbildmeister
    PRODUCT_NAME "${WBM_PRODUCT_NAME}"
    COMPANY_NAME "${WBM_COMPANY_NAME}"
    COMPANY_WEBSITE "${WBM_COMPANY_WEBSITE}"
    COMPANY_EMAIL "${WBM_COMPANY_EMAIL}"
    VERSION "${WBM_VERSION}"
    PLUGIN_MANUFACTURER_CODE ${WBM_MANUFACTURER_CODE}
    PLUGIN_CODE ${WBM_PLUGIN_CODE}
    FORMATS VST3 Standalone
    VST3_CATEGORIES Fx EQ
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    ICON_BIG "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/icon-256.png"
    ICON_SMALL "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/icon-32.png")

target_link_libraries(Wellenbildmeister PRIVATE WellenbildmeisterEditor WellenbildmeisterEngine)

add_subdirectory(standalone)
add_subdirectory(vst3)
