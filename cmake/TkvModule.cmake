# tkv_add_module(<name>
#   SOURCES <files...>          sources of the static library tkv_<name>
#   PUBLIC_DEPS <targets...>    dependencies its public headers need
#   PRIVATE_DEPS <targets...>   dependencies of its sources only
#   TESTS <files...>            GoogleTest sources, one executable tkv_<name>_tests
#   TEST_DEPS <targets...>      extra libraries of the tests
#   BENCHMARKS <files...>       Google Benchmark sources, one executable tkv_<name>_bench
# )
# The module's headers live in include/, its sources in src/. Lists left out are globbed:
# src/*.cpp, tests/*.cpp and bench/*.cpp (subfolders included), so adding a file needs no CMake edit.
function(tkv_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS;BENCHMARKS" ${ARGN})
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

  if(TKV_BUILD_TESTS AND M_TESTS)
    add_executable(${target}_tests ${M_TESTS})
    target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    tkv_set_warnings(${target}_tests)
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS ${name} ENVIRONMENT "MORVA_LOG_LEVEL=off")
  endif()

  if(TKV_BUILD_BENCHMARKS AND M_BENCHMARKS)
    add_executable(${target}_bench ${M_BENCHMARKS})
    target_link_libraries(${target}_bench PRIVATE ${target} benchmark::benchmark benchmark::benchmark_main)
    tkv_set_warnings(${target}_bench)
  endif()
endfunction()

function(tkv_set_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>
    $<$<BOOL:${TKV_WERROR}>:-Werror>)
endfunction()
