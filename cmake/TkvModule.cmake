# tkv_add_module(<name>
#   SOURCES <files...>          sources of the static library tkv_<name>
#   PUBLIC_DEPS <targets...>    dependencies its public headers need
#   PRIVATE_DEPS <targets...>   dependencies of its sources only
#   TESTS <files...>            GoogleTest sources, one executable tkv_<name>_tests
#   TEST_DEPS <targets...>      extra libraries of the tests
#   BENCHMARKS <files...>       Google Benchmark sources, one executable tkv_<name>_bench
#   BENCHMARK_DEPS <targets...> extra libraries of the benchmarks (the baselines they measure against)
# )
# Fuzz targets: every fuzz/<target>.cpp defines LLVMFuzzerTestOneInput and becomes tkv_<name>_fuzz_<target>.
# Under the `fuzz` preset (clang, TKV_FUZZ=ON) it is a libFuzzer binary; otherwise it is linked with a
# replay driver and ctest runs it over its seed corpus fuzz/corpus/<target>/ (test fuzz.<name>.<target>).
# A dictionary fuzz/<target>.dict is added to the libFuzzer binary's options (cmake/fuzz_dict_option.cpp), so
# every run uses it. Test-only helpers of the targets live in fuzz/support/
# (sources and headers, included by name); they become tkv_<name>_fuzz_support, linked into the module's
# fuzz targets and tests, never into the library. Tests and fuzz targets link tkv_testing (testing/).
# The module's headers live in include/, its sources in src/. Lists left out are globbed:
# src/*.cpp, tests/*.cpp and bench/*.cpp (subfolders included), so adding a file needs no CMake edit.
function(tkv_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS;BENCHMARKS;BENCHMARK_DEPS" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  endif()
  if(NOT M_TESTS)
    file(GLOB_RECURSE M_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT M_BENCHMARKS)
    file(GLOB_RECURSE M_BENCHMARKS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  endif()
  set(target tkv_${name})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  tkv_set_warnings(${target})

  file(GLOB_RECURSE M_FUZZ_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/support/*.cpp)
  if(M_FUZZ_SUPPORT AND (TKV_BUILD_TESTS OR TKV_FUZZ))
    add_library(${target}_fuzz_support STATIC ${M_FUZZ_SUPPORT})
    target_include_directories(${target}_fuzz_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/support)
    target_link_libraries(${target}_fuzz_support PUBLIC ${target})
    tkv_set_warnings(${target}_fuzz_support)
  endif()

  if(TKV_BUILD_TESTS AND M_TESTS)
    add_executable(${target}_tests ${M_TESTS})
    target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_DEPS} tkv_testing GTest::gtest GTest::gmock GTest::gtest_main)
    if(TARGET ${target}_fuzz_support)
      target_link_libraries(${target}_tests PRIVATE ${target}_fuzz_support)
    endif()
    # Tests may reach the module's internal headers (src/...), which nothing else sees.
    target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    # The seed-corpus checker (tkv_testing/seed_corpus.h) finds the module's corpora here.
    target_compile_definitions(${target}_tests PRIVATE TKV_FUZZ_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus"
                                                       TKV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
    tkv_set_warnings(${target}_tests)
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS ${name} ENVIRONMENT "MORVA_LOG_LEVEL=off")
  endif()

  file(GLOB M_FUZZ CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(fuzz_source IN LISTS M_FUZZ)
    tkv_add_fuzz_target(${name} ${fuzz_source})
  endforeach()

  if(TKV_BUILD_BENCHMARKS AND M_BENCHMARKS)
    add_executable(${target}_bench ${M_BENCHMARKS})
    target_link_libraries(${target}_bench PRIVATE ${target} ${M_BENCHMARK_DEPS} benchmark::benchmark
                                                  benchmark::benchmark_main)
    # The side-by-side timing every module's benchmarks share.
    target_include_directories(${target}_bench PRIVATE ${PROJECT_SOURCE_DIR}/sdk/core/bench)
    tkv_set_warnings(${target}_bench)
  endif()
endfunction()

function(tkv_set_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>
    $<$<BOOL:${TKV_WERROR}>:-Werror>)
endfunction()

function(tkv_add_fuzz_target module source)
  get_filename_component(fuzz_name ${source} NAME_WE)
  set(target tkv_${module}_fuzz_${fuzz_name})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${fuzz_name})
  set(dict ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${fuzz_name}.dict)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dict})
  if(TKV_FUZZ)
    add_executable(${target} ${source})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    if(EXISTS ${dict})
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_dict_option.cpp)
      target_compile_definitions(${target} PRIVATE TKV_FUZZ_DICT="${dict}")
    endif()
  elseif(TKV_BUILD_TESTS)
    add_executable(${target} ${source} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    add_test(NAME fuzz.${module}.${fuzz_name} COMMAND ${target} ${corpus})
    set_tests_properties(fuzz.${module}.${fuzz_name} PROPERTIES LABELS "${module};fuzz")
  else()
    return()
  endif()
  target_link_libraries(${target} PRIVATE tkv_${module} tkv_testing)
  if(TARGET tkv_${module}_fuzz_support)
    target_link_libraries(${target} PRIVATE tkv_${module}_fuzz_support)
  endif()
  tkv_set_warnings(${target})
endfunction()
