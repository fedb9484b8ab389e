include(GoogleTest)
find_package(GTest REQUIRED)

# kestrane_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Every test binary runs offscreen, in UTF-8, with the shared test main.
function(kestrane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestrane_test_main ${ARG_LIBS} GTest::gtest GTest::gmock kestrane_options)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 120)
endfunction()
