# Install rules that hold under whatever prefix `cmake --install --prefix` gives, with or without
# DESTDIR, and that list every file they make in install_manifest.txt, so that the manifest removes
# the whole install.

include(GNUInstallDirs)

set(TIDEWRIGHT_DESKTOP_ENTRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TidewrightDesktopEntry.cmake)

# A folder as the install script sees it: a relative one under the prefix given at install time.
function(tidewright_install_time_path out path)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "\${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()

# tidewright_install_link(<name> DESTINATION <folder> TARGET <file>)
# A symbolic link <folder>/<name> to <file>, both under the prefix. The link's value is relative,
# so it points into the same install under any prefix and when staged under DESTDIR; installed as a
# file of its own, it is in the manifest.
function(tidewright_install_link name)
  cmake_parse_arguments(ARG "" "DESTINATION;TARGET" "" ${ARGN})
  cmake_path(ABSOLUTE_PATH ARG_DESTINATION BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE destination)
  cmake_path(ABSOLUTE_PATH ARG_TARGET BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE target)
  file(RELATIVE_PATH link_value "${destination}" "${target}")
  set(link ${CMAKE_CURRENT_BINARY_DIR}/install-links/${name})
  get_filename_component(link_folder ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_folder})
  file(CREATE_LINK ${link_value} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${ARG_DESTINATION})
endfunction()

# tidewright_install_desktop_entry(<template> DESTINATION <folder> COMMAND <file>)
# Installs <template> as a desktop entry whose @TIDEWRIGHT_EXEC@ and @TIDEWRIGHT_TRY_EXEC@ name
# <file> (relative to the prefix) under the prefix given at install time, not the configured one.
function(tidewright_install_desktop_entry template)
  cmake_parse_arguments(ARG "" "DESTINATION;COMMAND" "" ${ARGN})
  tidewright_install_time_path(destination "${ARG_DESTINATION}")
  tidewright_install_time_path(command "${ARG_COMMAND}")
  get_filename_component(template ${template} ABSOLUTE)
  get_filename_component(name ${template} NAME_WLE)
  install(CODE "
    set(tidewright_entry_template \"${template}\")
    set(tidewright_entry_output \"${CMAKE_CURRENT_BINARY_DIR}/install-entries/${name}\")
    set(tidewright_entry_destination \"${destination}\")
    set(tidewright_entry_command \"${command}\")
    include(\"${TIDEWRIGHT_DESKTOP_ENTRY_SCRIPT}\")")
endfunction()
