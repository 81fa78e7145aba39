# Helpers shared by every folder's CMakeLists.txt.
#
# tarvolis_module(NAME [LIBS ...]): the folder's *.cpp files become the static library tv_NAME.
# The modules call each other both ways (the registration rules call into the core and back), so
# they are linked as one group: link `tarvolis_libs` to get all of them. The layers at the bottom
# already name the ones below them in LIBS (tv_base links nothing of ours; platform and probes
# link tv_base), so that they link alone.

set_property(GLOBAL PROPERTY TARVOLIS_MODULES "")

function(tarvolis_module name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    return()
  endif()
  add_library(tv_${name} STATIC ${sources})
  target_include_directories(tv_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(tv_${name} PUBLIC Threads::Threads ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY TARVOLIS_MODULES tv_${name})
endfunction()

function(tarvolis_link_group)
  get_property(mods GLOBAL PROPERTY TARVOLIS_MODULES)
  add_library(tarvolis_libs INTERFACE)
  target_include_directories(tarvolis_libs INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(mods)
    string(REPLACE ";" "," group "${mods}")
    target_link_libraries(tarvolis_libs INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(tarvolis_libs INTERFACE Threads::Threads)
endfunction()
