# The application address must be an https URL whose path is "/". Plain http is accepted for
# loopback hosts only, which the tests, the benchmarks and the demo use.
function(quillory_check_app_url url)
  set(host_re "([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])")
  if(NOT url MATCHES "^(https?)://${host_re}(:[0-9]+)?/$")
    message(FATAL_ERROR "QUILLORY_APP_URL must look like https://host[:port]/ with the path \"/\" "
                        "and no user, query or fragment (got '${url}')")
  endif()
  set(scheme "${CMAKE_MATCH_1}")
  string(TOLOWER "${CMAKE_MATCH_2}" host)
  if(scheme STREQUAL "http")
    if(NOT (host STREQUAL "localhost" OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$"
            OR host STREQUAL "[::1]"))
      message(FATAL_ERROR "QUILLORY_APP_URL may use plain http only for a loopback host (got '${url}')")
    endif()
  endif()
endfunction()
