# Run by the install script (tidewright_install_desktop_entry): writes the desktop entry for the
# prefix of this install and installs it. Expects tidewright_entry_template, _output, _destination
# (a folder) and _command (the installed program, as the desktop will start it).

# A desktop-entry string value: the escapes its reader undoes.
function(tidewright_entry_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An Exec argument: "%" doubled, and a path with blanks or other reserved characters quoted, with
# the characters special inside quotes escaped; then escaped as a string value.
function(tidewright_exec_argument out argument)
  string(REPLACE "%" "%%" field "${argument}")
  if(argument STREQUAL "" OR argument MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" field "${field}")
    set(field "\"${field}\"")
  endif()
  tidewright_entry_string(field "${field}")
  set(${out} "${field}" PARENT_SCOPE)
endfunction()

tidewright_exec_argument(TIDEWRIGHT_EXEC "${tidewright_entry_command}")
tidewright_entry_string(TIDEWRIGHT_TRY_EXEC "${tidewright_entry_command}")
configure_file("${tidewright_entry_template}" "${tidewright_entry_output}" @ONLY)
file(INSTALL DESTINATION "${tidewright_entry_destination}" TYPE FILE FILES "${tidewright_entry_output}")
