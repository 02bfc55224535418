# xr_add_version(target): embeds the version resource into an executable.
# The resource is a marked block of UTF-16LE text in a section of its own:
#   "XRVERSIONINFO\0" + "\VarFileInfo\Translation=041904E3\0"
#   + "\StringFileInfo\041904E3\FileVersion=<version>\0" + "\0"
# GetFileVersion finds the block by its marker in any file.
set(XR_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/xr_version.c.in)
function(xr_add_version target)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_version.c)
  set(XR_FILE_VERSION_VALUE ${XR_FILE_VERSION})
  configure_file(${XR_VERSION_TEMPLATE} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
