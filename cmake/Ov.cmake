# Build helpers shared by every module folder.
#
#   ov_module(name [HOST] [PORTABLE] [DEPS ...] [WIN32_DEPS ...] [HOST_DEPS ...] [TEST_DEPS ...]
#             [TIMEOUT s] [SHARDS n])
#     The usual form for a module folder: the library `name` from every *.cpp
#     of the folder, one test program `name_test` from its *_test.cpp files
#     and one benchmark program per *_bench.cpp file. PORTABLE: the code
#     chooses processor features at run time (base/rtl/cpu.h); its tests and
#     fuzz targets run a second time with the portable paths forced.
#   ov_library(name [HOST] SOURCES ... [DEPS ...] [WIN32_DEPS ...])
#   ov_test(name [HOST] [DISPLAY] SOURCES ... [DEPS ...] [TIMEOUT s] [SHARDS n])
#     SHARDS: a long program runs as n tests (name_shard1 ... name_shardn),
#     each with its share of the cases (GoogleTest's sharding) in a folder of
#     its own, so that ctest -j runs them side by side and each stays far
#     below its time limit.
#     SUITES: the program runs as one test per GoogleTest suite of its
#     sources (name_Suite for every TEST(Suite, ...) and TEST_F(Suite, ...)
#     found in them), each from a folder of its own, and name_other with
#     every case those miss (parameterised or typed tests); a case or a suite
#     added to the sources lands in a test without a change here.
#     ALONE (Windows): each of the program's tests runs on a virtual display
#     and in a Wine prefix of its own (tools/wine-alone), so that tests that
#     move the system's pointer or change the prefix's registry still run
#     side by side.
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
  # OV_TSAN: ThreadSanitizer instead of AddressSanitizer and UBSan (they do
  # not combine), for the threaded host tests (tools/build tsan).
  # OV_FUZZ: clang with libFuzzer's coverage on every library, under ASan
  # and UBSan (tools/build fuzz, run by tools/fuzz); the fuzz targets link
  # libFuzzer's own driver, and a failed assertion aborts so that libFuzzer
  # keeps the input as a reproducer.
  if(OV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-sanitize=vptr -fno-omit-frame-pointer)
    add_compile_definitions(OV_FUZZING=1)
    add_link_options(-fsanitize=address,undefined)
  elseif(OV_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(OV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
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
  if(NOT A_SOURCES)
    # A module folder with no code yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${OV_ROOT})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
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
  cmake_parse_arguments(A "HOST;DISPLAY;NO_MAIN;PORTABLE;SUITES;ALONE" "TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT OV_TESTS OR (OV_HOST AND NOT A_HOST))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${OV_WARNINGS})
  target_include_directories(${name} PRIVATE ${OV_ROOT})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_DEPS} gtest)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} ov_gtest_main gtest)
  endif()
  if(OV_HOST)
    target_link_libraries(${name} PRIVATE ${OV_HOST_PLATFORM})
  else()
    # Death-test children report without the crash dialog (base/os/win32/testhost).
    target_link_libraries(${name} PRIVATE ov_testhost)
  endif()
  set(labels unit)
  if(A_DISPLAY)
    list(APPEND labels display)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(A_ALONE AND OV_WINDOWS)
    set(alone ON)
  else()
    set(alone OFF)
  endif()
  if(A_SUITES)
    _ov_suite_tests(${name} ${alone} "${labels}" ${A_TIMEOUT} ${A_SOURCES})
    return()
  endif()
  if(A_SHARDS GREATER 1)
    _ov_sharded_test(${name} ${A_SHARDS} "" "" ${alone})
    if(A_PORTABLE)
      _ov_sharded_test(${name} ${A_SHARDS} _portable OV_CPU=portable ${alone})
    endif()
    foreach(i RANGE 1 ${A_SHARDS})
      set_tests_properties(${name}_shard${i} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
      if(A_PORTABLE)
        set_tests_properties(${name}_portable_shard${i} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
      endif()
    endforeach()
    return()
  endif()
  if(alone)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/alone/${name})
    file(MAKE_DIRECTORY ${dir})
    _ov_add_test(${name} ${name} ${dir} ON "" --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
  if(A_PORTABLE)
    _ov_portable_test(${name} --gtest_brief=1)
    set_tests_properties(${name}_portable PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# The program as `shards` tests NAME[SUFFIX]_shardI, each from a folder of its
# own (the program's files folder lies in its working folder).
function(_ov_sharded_test name shards suffix env alone)
  foreach(i RANGE 1 ${shards})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/shards/${name}${suffix}_${i})
    file(MAKE_DIRECTORY ${dir})
    math(EXPR index "${i} - 1")
    _ov_add_test(${name} ${name}${suffix}_shard${i} ${dir} ${alone}
                 "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};${env}" --gtest_brief=1)
  endforeach()
endfunction()

# The test TEST: the program with the arguments from the folder DIR, with
# the variables ENV (a list); ALONE: on a display and in a Wine prefix of its
# own, made in DIR from the tree's base prefix.
function(_ov_add_test program test dir alone env)
  if(alone)
    add_test(NAME ${test} COMMAND ${OV_ROOT}/tools/wine-alone $<TARGET_FILE:${program}> ${ARGN}
             WORKING_DIRECTORY ${dir})
    list(APPEND env OV_WINE_BASE=${CMAKE_BINARY_DIR}/wineprefix-base)
  else()
    add_test(NAME ${test} COMMAND ${program} ${ARGN} WORKING_DIRECTORY ${dir})
  endif()
  list(FILTER env EXCLUDE REGEX "^$")
  if(env)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

# The program as one test NAME_SUITE per GoogleTest suite that the sources
# declare with TEST or TEST_F, and NAME_other with every other case, each
# from a folder of its own. The sources are read at configuration; their
# change configures again, so that a new suite gets its test.
function(_ov_suite_tests name alone labels timeout)
  set(suites)
  foreach(src IN LISTS ARGN)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    file(STRINGS ${src} lines REGEX "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*,")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*).*$" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(all)
  foreach(suite IN LISTS suites ITEMS other)
    if(suite STREQUAL "other")
      list(JOIN all ":" rest)
      set(filter "-${rest}")
    else()
      set(filter "${suite}.*")
      list(APPEND all "${suite}.*")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/suites/${name}_${suite})
    file(MAKE_DIRECTORY ${dir})
    _ov_add_test(${name} ${name}_${suite} ${dir} ${alone} "" --gtest_brief=1 --gtest_filter=${filter})
    set_tests_properties(${name}_${suite} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  endforeach()
endfunction()

# The same program again with every processor feature turned off, from a
# folder of its own so that both runs may go at once.
function(_ov_portable_test name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/portable)
  file(MAKE_DIRECTORY ${dir})
  add_test(NAME ${name}_portable COMMAND ${name} ${ARGN} WORKING_DIRECTORY ${dir})
  set_tests_properties(${name}_portable PROPERTIES ENVIRONMENT OV_CPU=portable)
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

function(ov_module name)
  cmake_parse_arguments(A "HOST;DISPLAY;PORTABLE;ALONE" "TIMEOUT;SHARDS" "DEPS;WIN32_DEPS;HOST_DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  set(host)
  if(A_HOST)
    set(host HOST)
  endif()
  set(portable)
  if(A_PORTABLE)
    set(portable PORTABLE)
  endif()
  file(GLOB all CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
  set(lib_sources)
  set(test_sources)
  set(bench_sources)
  set(fuzz_sources)
  foreach(f IN LISTS all)
    if(f IN_LIST A_EXCLUDE)
      continue()
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${f})
    elseif(f MATCHES "_bench\\.cpp$")
      list(APPEND bench_sources ${f})
    elseif(f MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${f})
    else()
      list(APPEND lib_sources ${f})
    endif()
  endforeach()
  ov_library(${name} ${host} SOURCES ${lib_sources} DEPS ${A_DEPS}
             WIN32_DEPS ${A_WIN32_DEPS} HOST_DEPS ${A_HOST_DEPS})
  if(test_sources)
    set(extra ${portable})
    if(A_DISPLAY)
      set(extra DISPLAY)
    endif()
    if(A_ALONE)
      list(APPEND extra ALONE)
    endif()
    if(A_TIMEOUT)
      list(APPEND extra TIMEOUT ${A_TIMEOUT})
    endif()
    if(A_SHARDS)
      list(APPEND extra SHARDS ${A_SHARDS})
    endif()
    ov_test(${name}_test ${host} ${extra} SOURCES ${test_sources} DEPS ${name} ${A_TEST_DEPS})
  endif()
  foreach(b IN LISTS bench_sources)
    get_filename_component(bn ${b} NAME_WE)
    ov_bench(${bn} ${host} SOURCES ${b} DEPS ${name} ${A_TEST_DEPS})
  endforeach()
  foreach(z IN LISTS fuzz_sources)
    get_filename_component(zn ${z} NAME_WE)
    ov_fuzz(${zn} ${portable} SOURCES ${z} DEPS ${name} ${A_TEST_DEPS})
  endforeach()
endfunction()

# A fuzz target (*_fuzz.cpp defining LLVMFuzzerTestOneInput) runs in the host
# configuration as a test: a bounded, deterministic run under the sanitizers
# (RUNS mutations, 20000 by default), seeded with the files of the folder
# testdata/NAME when it exists. In the fuzz configuration it is a libFuzzer
# program instead, listed with its seed folder in fuzz_targets.txt of the
# build tree for tools/fuzz.
function(ov_fuzz name)
  cmake_parse_arguments(A "PORTABLE" "RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT OV_HOST OR NOT OV_TESTS)
    return()
  endif()
  set(seed_dir ${CMAKE_CURRENT_SOURCE_DIR}/testdata/${name})
  if(OV_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${A_SOURCES} ${OV_ROOT}/cmake/fuzz_driver.cpp)
  endif()
  target_compile_options(${name} PRIVATE ${OV_WARNINGS})
  target_include_directories(${name} PRIVATE ${OV_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${OV_HOST_PLATFORM})
  if(OV_FUZZ)
    set_property(GLOBAL APPEND PROPERTY OV_FUZZ_TARGETS ${name})
    set_property(TARGET ${name} PROPERTY OV_SEED_DIR ${seed_dir})
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  file(GLOB seeds CONFIGURE_DEPENDS ${seed_dir}/*)
  add_test(NAME ${name} COMMAND ${name} --runs ${A_RUNS} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  if(A_PORTABLE)
    _ov_portable_test(${name} --runs ${A_RUNS} ${seeds})
    set_tests_properties(${name}_portable PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
endfunction()

# Fuzz configuration: the target `fuzz_targets` builds every fuzz target and
# the assertion probe, and fuzz_targets.txt lists the targets one per line:
# name, program, seed folder.
function(_ov_fuzz_manifest)
  get_property(targets GLOBAL PROPERTY OV_FUZZ_TARGETS)
  add_custom_target(fuzz_targets)
  set(lines)
  foreach(t IN LISTS targets)
    add_dependencies(fuzz_targets ${t})
    get_property(seed_dir TARGET ${t} PROPERTY OV_SEED_DIR)
    string(APPEND lines "${t} $<TARGET_FILE:${t}> ${seed_dir}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}")
  # The probe whose failed assertion tools/fuzz selftest expects as a crash.
  add_executable(fuzz_assert_probe EXCLUDE_FROM_ALL ${OV_ROOT}/cmake/fuzz_assert_probe.cpp)
  target_include_directories(fuzz_assert_probe PRIVATE ${OV_ROOT})
  target_link_options(fuzz_assert_probe PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_assert_probe PRIVATE ov_rtl ${OV_HOST_PLATFORM})
  add_dependencies(fuzz_targets fuzz_assert_probe)
endfunction()
if(OV_FUZZ)
  cmake_language(DEFER CALL _ov_fuzz_manifest)
endif()
