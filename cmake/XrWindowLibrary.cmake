# xr_window_library(NAME [DEPS lib...]): the window library of one folder.
#  - xr_NAME_decisions: the folder's decisions (decisions/*.cpp), linked to Qt Core and
#    the storage layer and the widget-free services only, so a widget header there does
#    not compile.
#  - xr_NAME: the folder's forms (*.cpp beside this file), linked to the decisions, the
#    components (form kit, grid, message boxes) and the given window libraries.
function(xr_window_library name)
  cmake_parse_arguments(W "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB decisions CONFIGURE_DEPENDS ${dir}/decisions/*.cpp ${dir}/decisions/*.h)
  if(decisions)
    add_library(xr_${name}_decisions STATIC ${decisions})
    target_include_directories(xr_${name}_decisions PUBLIC ${dir}/decisions)
    target_link_libraries(xr_${name}_decisions PUBLIC xr_storage xr_services Qt6::Core)
  endif()
  file(GLOB forms CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(xr_${name} STATIC ${forms})
  target_include_directories(xr_${name} PUBLIC ${dir})
  target_link_libraries(xr_${name} PUBLIC xr_components Qt6::Widgets PRIVATE ${W_DEPS})
  if(decisions)
    target_link_libraries(xr_${name} PUBLIC xr_${name}_decisions)
  endif()
endfunction()
