# The loopback Dovecot POP3 server as a ctest fixture: started once before the first test that
# needs it, stopped after the last one. Its port, log and mailboxes live in ${CMAKE_BINARY_DIR}/pop3server.
add_test(NAME pop3_server_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/pop3-server start ${CMAKE_BINARY_DIR}/pop3server)
set_tests_properties(pop3_server_start PROPERTIES FIXTURES_SETUP pop3_server TIMEOUT 60)
add_test(NAME pop3_server_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pop3-server stop ${CMAKE_BINARY_DIR}/pop3server)
set_tests_properties(pop3_server_stop PROPERTIES FIXTURES_CLEANUP pop3_server TIMEOUT 60)

# Makes test_name wait for the server and tells it where the server's files are (tests/support/Pop3Server.h).
# Call it in the folder that adds the test.
function(require_pop3_server test_name)
  set_property(TEST ${test_name} APPEND PROPERTY FIXTURES_REQUIRED pop3_server)
  set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT POP3_SERVER_DIR=${CMAKE_BINARY_DIR}/pop3server)
endfunction()
