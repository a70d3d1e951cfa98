# vn_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary registered with CTest as one test. Windows run offscreen.
function(vn_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VN_BINARY_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 600)
endfunction()

# vn_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(vn_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# vn_add_fuzz(<name> SOURCES <files...> [LIBS <targets...>])
# One libFuzzer target; the fuzz build instruments everything it links.
function(vn_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)  # support/
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
