# JUCE is compiled once, into one position-independent static library that
# every plug-in, program and test links. Its include folders and compile
# definitions are re-exported so that our own code sees the same configuration.

find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system codecs instead of its bundled copies.
pkg_check_modules(TINDRAL_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

# VST2 comes from Debian's clean-room header through our own shim.
juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/platform/vst2sdk")

set(TINDRAL_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils)

set(TINDRAL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0)

add_library(tindral_juce STATIC)
# The clean-room VST2 header asks for documentation with #warning; that is not ours to act on.
target_compile_options(tindral_juce PUBLIC -Wno-cpp)
set_target_properties(tindral_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(tindral_juce PUBLIC ${TINDRAL_JUCE_DEFINITIONS})

foreach(module IN LISTS TINDRAL_JUCE_MODULES)
    target_link_libraries(tindral_juce PRIVATE juce::${module})
    target_include_directories(tindral_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(tindral_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>
        JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(tindral_juce INTERFACE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

target_link_libraries(tindral_juce
    PRIVATE juce::juce_recommended_config_flags juce_vst2_sdk
    PUBLIC PkgConfig::TINDRAL_SYSTEM_CODECS)
target_include_directories(tindral_juce SYSTEM INTERFACE
    "${CMAKE_SOURCE_DIR}/platform/vst2sdk"
    $<TARGET_PROPERTY:juce_vst2_sdk,INTERFACE_INCLUDE_DIRECTORIES>)
