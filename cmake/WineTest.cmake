# Test programs run with the name look-ups answered on this machine only.
set(RUN_WITH_LOCAL_NAMES ${PROJECT_SOURCE_DIR}/tests/support/run-with-local-names)

# A GoogleTest program run under Wine by ctest, one ctest entry per program.
#   add_wine_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [POP3_SERVER | POP3_SERVICE_PORT])
# POP3_SERVER makes the test wait for the loopback Dovecot fixture; POP3_SERVICE_PORT for the one
# on port 110.
function(add_wine_test)
  cmake_parse_arguments(T "POP3_SERVER;POP3_SERVICE_PORT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${RUN_WITH_LOCAL_NAMES} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
  if(T_POP3_SERVER)
    require_pop3_server(${T_NAME})
  endif()
  if(T_POP3_SERVICE_PORT)
    require_pop3_server(${T_NAME} SERVICE_PORT)
  endif()
endfunction()

# A benchmark program; scripts/bench runs every one of them.
function(add_wine_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
  set_property(GLOBAL APPEND PROPERTY WINE_BENCHES ${B_NAME})
endfunction()
