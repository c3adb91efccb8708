# Build helpers shared by every module folder.
#
#   ov_library(name [HOST] SOURCES ... [DEPS ...] [WIN32_DEPS ...])
#   ov_test(name [HOST] [DISPLAY] SOURCES ... [DEPS ...] [TIMEOUT s])
#   ov_bench(name [HOST] SOURCES ... [DEPS ...])
#
# HOST marks code that includes no Windows header: it is built in the host
# configuration too, where its tests run under the sanitizers. In the host
# configuration everything without HOST is skipped.
#
# Product code is compiled without exceptions: the program never throws, and
# failures are returned or end in the assertion handler. Tests keep what
# GoogleTest needs.

set(OV_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

if(WIN32)
  set(OV_WINDOWS ON)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Single-precision rounding must not depend on the x87 stack.
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(OV_WINDOWS OFF)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(OV_WARNINGS -Wall -Wextra)
add_compile_definitions($<$<CONFIG:Debug>:OV_DEBUG=1>)

function(_ov_skip out)
  cmake_parse_arguments(A "HOST" "" "" ${ARGN})
  if(OV_HOST AND NOT A_HOST)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

function(ov_library name)
  cmake_parse_arguments(A "HOST" "" "SOURCES;DEPS;WIN32_DEPS;HOST_DEPS" ${ARGN})
  if(OV_HOST AND NOT A_HOST)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${OV_ROOT})
  target_compile_options(${name} PRIVATE ${OV_WARNINGS} -fno-exceptions)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(OV_WINDOWS)
    target_link_libraries(${name} PUBLIC ${A_WIN32_DEPS})
  else()
    target_link_libraries(${name} PUBLIC ${A_HOST_DEPS})
  endif()
endfunction()

# Libraries that stand in for the platform layer in the host configuration
# (and test doubles) are linked last.
set(OV_HOST_PLATFORM ov_host_platform)

function(ov_test name)
  cmake_parse_arguments(A "HOST;DISPLAY;NO_MAIN" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT OV_TESTS OR (OV_HOST AND NOT A_HOST))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${OV_WARNINGS})
  target_include_directories(${name} PRIVATE ${OV_ROOT})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_DEPS} gtest)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} gtest_main gtest)
  endif()
  if(OV_HOST)
    target_link_libraries(${name} PRIVATE ${OV_HOST_PLATFORM})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(labels unit)
  if(A_DISPLAY)
    list(APPEND labels display)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
endfunction()

function(ov_bench name)
  cmake_parse_arguments(A "HOST" "" "SOURCES;DEPS" ${ARGN})
  if(NOT OV_BENCH OR (OV_HOST AND NOT A_HOST))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${OV_WARNINGS})
  target_include_directories(${name} PRIVATE ${OV_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(OV_HOST)
    target_link_libraries(${name} PRIVATE ${OV_HOST_PLATFORM})
  endif()
endfunction()
