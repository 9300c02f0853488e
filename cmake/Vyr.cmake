# Helpers shared by every module: warnings, sanitizers, and the test/bench/fuzz target makers.

set(VYR_WARNINGS -Wall -Wextra)

if(VYR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VYR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VYR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# vyr_add_library(name [STATIC|INTERFACE] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# The include root is the source tree, so headers are named by path: #include "engine/core/log.h".
function(vyr_add_library name)
  cmake_parse_arguments(A "INTERFACE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VYR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vyr_add_program(name SOURCES ... LIBS ...): a shipped program, built into the run directory.
function(vyr_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VYR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_RUN_DIR})
endfunction()

# The environment every test runs in: no display, no sound card.
set(VYR_TEST_ENV
    SDL_VIDEODRIVER=offscreen
    SDL_AUDIODRIVER=dummy
    ALSOFT_DRIVERS=null
    QT_QPA_PLATFORM=offscreen
    LIBGL_ALWAYS_SOFTWARE=1
    VYR_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    VYR_RUN_DIR=${VYR_RUN_DIR})

# vyr_add_test(name SOURCES ... LIBS ... [ENV ...] [LABELS ...] [TIMEOUT s] [LAUNCHER program])
# One GoogleTest executable; every TEST in it becomes a CTest test. LAUNCHER, when given, starts each
# test (and the test listing) through that program.
function(vyr_add_test name)
  if(NOT VYR_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT;LAUNCHER" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VYR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The environment goes in through env(1) as the test's launcher: CTest's ENVIRONMENT property
  # does not survive test discovery as a list.
  set(launcher env ${VYR_TEST_ENV} ${A_ENV})
  if(A_LAUNCHER)
    list(PREPEND launcher ${A_LAUNCHER})
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}")
endfunction()

# vyr_add_desktop_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A GoogleTest executable whose every test runs on a desktop of its own (scripts/with-desktop:
# Xvfb, openbox, SDL on x11, Qt on xcb), for what the off-screen driver cannot show: the window
# manager, resizes, focus, the close button, installed fonts. Labelled "desktop".
function(vyr_add_desktop_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(timeout ${A_TIMEOUT})
  if(NOT timeout)
    set(timeout 300)
  endif()
  vyr_add_test(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} TIMEOUT ${timeout} LABELS desktop ${A_LABELS}
    LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/with-desktop
    ENV SDL_VIDEODRIVER=x11 QT_QPA_PLATFORM=xcb)
endfunction()

# vyr_add_bench(name SOURCES ... LIBS ...): a Google Benchmark program; never run by the tests.
function(vyr_add_bench name)
  if(NOT VYR_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VYR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vyr_add_fuzzer(name SOURCES ... LIBS ... [CORPUS dir])
# With VYR_FUZZ: a libFuzzer program. Otherwise the same entry point is linked to a small replay
# driver and run over the corpus folder as a test, so every harness keeps compiling and its seeds pass.
function(vyr_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VYR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(VYR_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(VYR_TESTS AND A_CORPUS)
      add_test(NAME ${name}.replay COMMAND ${name} ${A_CORPUS})
      set_property(TEST ${name}.replay PROPERTY ENVIRONMENT ${VYR_TEST_ENV})
      set_property(TEST ${name}.replay PROPERTY TIMEOUT 300)
    endif()
  endif()
endfunction()
