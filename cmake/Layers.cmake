# scrivette_layer_includes(<target> <folder>)
# Makes the folder's headers reachable as "<folder>/Name.h" to the target and
# to whatever links it, and to nothing else. Each layer gets an include root
# of its own in the build tree holding one link to its source folder, so an
# include of a layer the target does not link (an upward include) fails to
# build instead of going unseen.
function(scrivette_layer_includes target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
