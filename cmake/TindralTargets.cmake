# Helpers for our own libraries and test programs.

# A subsystem library: compiled once, linked by every deliverable that needs it.
function(tindral_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} tindral_juce)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_precompile_headers(${name} PRIVATE
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_utils/juce_audio_utils.h>
        <vector> <functional> <atomic> <memory>)
endfunction()

# A test program of one area, registered with CTest.
function(tindral_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} tindral_test_support)
    target_precompile_headers(${name} PRIVATE
        <juce_audio_processors/juce_audio_processors.h> <gtest/gtest.h>)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
