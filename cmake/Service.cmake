# quillory_service(<name>): the library of one service module, built from the .cpp files of the
# calling folder and linked into the host.
function(quillory_service name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(target quillory_service_${name})
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC quillory_service_paths PRIVATE quillory_warnings ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUILLORY_SERVICE_TARGETS ${target})
endfunction()
