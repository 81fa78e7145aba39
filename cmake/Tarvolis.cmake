# Helpers shared by every folder's CMakeLists.txt.
#
# tarvolis_module(NAME [LAYERS ...] [LIBS ...] [EXCLUDE ...]): the folder's *.cpp files (main.cpp
# and the files named in EXCLUDE left out) become the static library tv_NAME, linked to the layers
# below it (LAYERS, as tv_ targets) and to outside libraries (LIBS). A layer links only the layers below it, so a call upwards has no
# definition to link against: each layer is also linked alone into the executable
# layercheck_NAME with the whole of its archive, which fails to link on any such call.

set_property(GLOBAL PROPERTY TARVOLIS_MODULES "")

function(tarvolis_module name)
  cmake_parse_arguments(ARG "" "" "LAYERS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  add_library(tv_${name} STATIC ${sources})
  target_include_directories(tv_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  list(TRANSFORM ARG_LAYERS PREPEND tv_)
  target_link_libraries(tv_${name} PUBLIC Threads::Threads ${ARG_LAYERS} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY TARVOLIS_MODULES tv_${name})

  add_executable(layercheck_${name} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cpp)
  target_link_libraries(layercheck_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tv_${name}>")
endfunction()
