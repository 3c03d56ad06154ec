# The generators that run during the build (codec/gen_cp932_tables, which
# reads the C library's iconv, and texts/gen_texts) must run on the build
# machine. A native build builds them as usual. A cross build builds them in
# a nested build of this tree for the build machine, with its own compiler
# (SCRIVETTE_HOST_TOOLS_ONLY: the codec and the texts only), and declares
# each as an imported program of the same name, so that codec/, texts/ and
# their tests run them the same way. (The target's C library brings no iconv
# data along to run the table generator under an emulator.)
#
# scrivette_host_tool(<name> <folder>) declares <folder>'s program <name>.

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(SCRIVETTE_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(scrivette_host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${SCRIVETTE_HOST_TOOLS_DIR}
    CMAKE_ARGS -DSCRIVETTE_HOST_TOOLS_ONLY=ON -DSCRIVETTE_GUI=OFF -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target gen_cp932_tables gen_texts
    BUILD_ALWAYS ON  # the nested build knows itself what is out of date
    BUILD_BYPRODUCTS ${SCRIVETTE_HOST_TOOLS_DIR}/codec/gen_cp932_tables
                     ${SCRIVETTE_HOST_TOOLS_DIR}/texts/gen_texts
    INSTALL_COMMAND "")
endif()

function(scrivette_host_tool name folder)
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${SCRIVETTE_HOST_TOOLS_DIR}/${folder}/${name})
  add_dependencies(${name} scrivette_host_tools)
endfunction()
