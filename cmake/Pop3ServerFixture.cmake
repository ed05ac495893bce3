# The loopback Dovecot POP3 server as a ctest fixture: started once before the first test that
# needs it, stopped after the last one. Its port, log and mailboxes live in its folder.
function(add_pop3_server_fixture fixture dir)  # [PORT]
  add_test(NAME ${fixture}_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/pop3-server start ${dir} ${ARGN})
  set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 60)
  add_test(NAME ${fixture}_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pop3-server stop ${dir})
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()

# It offers TLS too (STLS, and POP3 over TLS on the port in its tls-port file).
add_pop3_server_fixture(pop3_server ${CMAKE_BINARY_DIR}/pop3server --tls)
# The window's client asks for the POP3 service by name, so its server listens on port 110.
add_pop3_server_fixture(pop3_server_110 ${CMAKE_BINARY_DIR}/pop3server-110 110 --tls)

# Makes test_name wait for the server and tells it where the server's files are (tests/support/Pop3Server.h).
# With SERVICE_PORT, the server on port 110. Call it in the folder that adds the test.
function(require_pop3_server test_name)
  cmake_parse_arguments(R "SERVICE_PORT" "" "" ${ARGN})
  set(fixture pop3_server)
  set(dir ${CMAKE_BINARY_DIR}/pop3server)
  if(R_SERVICE_PORT)
    set(fixture pop3_server_110)
    set(dir ${CMAKE_BINARY_DIR}/pop3server-110)
  endif()
  set_property(TEST ${test_name} APPEND PROPERTY FIXTURES_REQUIRED ${fixture})
  set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT POP3_SERVER_DIR=${dir})
endfunction()
