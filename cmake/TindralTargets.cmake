# Helpers for our own libraries and test programs.

# One precompiled header for every library of ours and one for every test program:
# the JUCE headers are parsed twice per build, not once per target. Targets that
# reuse a precompiled header must compile with the same code-generation flags, so
# all of them use -fPIC explicitly.
set(TINDRAL_PCH_DIR "${CMAKE_BINARY_DIR}/pch")
file(WRITE "${TINDRAL_PCH_DIR}/empty.cpp" "")

add_library(tindral_pch OBJECT "${TINDRAL_PCH_DIR}/empty.cpp")
target_include_directories(tindral_pch PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(tindral_pch PUBLIC tindral_juce)
target_compile_options(tindral_pch PRIVATE -fPIC)
target_precompile_headers(tindral_pch PRIVATE
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <vector> <functional> <atomic> <memory>)

# A subsystem library: compiled once, linked by every deliverable that needs it.
function(tindral_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} tindral_juce)
    target_compile_options(${name} PRIVATE -fPIC -Wall -Wextra -Wno-unused-parameter)
    target_precompile_headers(${name} REUSE_FROM tindral_pch)
endfunction()

# Test programs: the test precompiled header adds GoogleTest. Test code is compiled
# with light optimisation (it builds much faster); the code under test keeps the
# release build of its libraries.
set(TINDRAL_TEST_COMPILE_OPTIONS -fPIC -O1)
function(tindral_setup_test_pch)
    add_library(tindral_test_pch OBJECT "${TINDRAL_PCH_DIR}/empty.cpp")
    set_target_properties(tindral_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_libraries(tindral_test_pch PUBLIC tindral_test_flags)
    target_compile_options(tindral_test_pch PRIVATE ${TINDRAL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(tindral_test_pch PRIVATE
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_utils/juce_audio_utils.h>
        <gtest/gtest.h>)
endfunction()

# Compiles a test-side target against the test precompiled header.
function(tindral_use_test_pch name)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${TINDRAL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM tindral_test_pch)
endfunction()

# Test time limits guard against a hang; under ThreadSanitizer every program runs several
# times slower, and each limit stretches by this factor.
if(TINDRAL_TSAN)
    set(TINDRAL_TEST_TIMEOUT_FACTOR 10)
else()
    set(TINDRAL_TEST_TIMEOUT_FACTOR 1)
endif()

# Stretches the time limit of every test the calling directory has added so far by that factor.
function(tindral_stretch_test_timeouts)
    get_directory_property(tests TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT limit)
        if(limit)
            math(EXPR limit "${limit} * ${TINDRAL_TEST_TIMEOUT_FACTOR}")
            set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
        endif()
    endforeach()
endfunction()

# A test program of one area, registered with CTest.
function(tindral_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} tindral_test_support)
    tindral_use_test_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    math(EXPR limit "900 * ${TINDRAL_TEST_TIMEOUT_FACTOR}")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
endfunction()
