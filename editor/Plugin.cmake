# The VST3 instrument "Tindral". The target compiles only the framework's plug-in
# client sources and the entry file; JUCE and our code come in compiled once.
if(TARGET tindral_editor)
    juce_add_plugin(TindralInstrument
        PRODUCT_NAME "Tindral"
        COMPANY_NAME "Quellmark"
        PLUGIN_MANUFACTURER_CODE QmKe
        PLUGIN_CODE TnDl
        VERSION 1.0.0
        FORMATS VST3
        IS_SYNTH TRUE
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES Instrument Synth
        COPY_PLUGIN_AFTER_BUILD FALSE)
    target_sources(TindralInstrument PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/entry/InstrumentEntry.cpp")
    target_include_directories(TindralInstrument PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(TindralInstrument PRIVATE tindral_editor)
endif()
if(TARGET TindralInstrument_VST3)
    target_link_options(TindralInstrument_VST3 PRIVATE
        "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/PluginExports.map")
endif()
