# about.txt and help.txt are kept here in UTF-8; the program reads them in Windows-1251
# from its folder. xr_info_texts(<target> <folder>) adds a target that writes the
# converted copies into <folder> (for example ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}).
set(XR_INFO_TEXTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(xr_info_texts target folder)
  find_program(XR_ICONV iconv REQUIRED)
  set(outputs)
  foreach(name about.txt help.txt)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${XR_ICONV} -f UTF-8 -t CP1251 -o ${folder}/${name} ${XR_INFO_TEXTS_DIR}/${name}
      DEPENDS ${XR_INFO_TEXTS_DIR}/${name}
      COMMENT "Windows-1251 copy of ${name}"
      VERBATIM)
    list(APPEND outputs ${folder}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
