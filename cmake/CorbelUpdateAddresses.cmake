# The update check's two addresses, fixed when building, and their check. The program refuses at
# start a feed address that is not https://<host>/downloads/versions.json, and a download folder
# that does not make a valid address with a scheme and a host; configuring refuses them first, with
# the program's own words, so that no such build is ever made. The grammar here is a little
# narrower than the program's URL parser, so whatever it takes the program takes too: ASCII host
# names, no user name, no fragment, and none of ';', '$' and '#', which CMake, make or Ninja would
# split, expand or drop on the way to the compiler.
include_guard(GLOBAL)

set(CORBEL_UPDATE_FEED_ADDRESS "https://corbelthane.app/downloads/versions.json" CACHE STRING
  "The update feed: an https address whose path is /downloads/versions.json")
set(CORBEL_UPDATE_DOWNLOADS_ADDRESS "https://corbelthane.app/downloads/" CACHE STRING
  "The maker's download folder on the same site, ending in /downloads/")

# Sets out to the number of colon-separated groups of one to four hex digits in text (empty: 0),
# or to -1 when text is anything else.
function(_corbel_hex_groups text out)
  set(group [[[0-9A-Fa-f][0-9A-Fa-f]?[0-9A-Fa-f]?[0-9A-Fa-f]?]])
  if(text STREQUAL "")
    set(${out} 0 PARENT_SCOPE)
  elseif(text MATCHES "^${group}(:${group})*$")
    string(REPLACE ":" ";" groups "${text}")
    list(LENGTH groups count)
    set(${out} ${count} PARENT_SCOPE)
  else()
    set(${out} -1 PARENT_SCOPE)
  endif()
endfunction()

# Whether text (between the brackets) is an IPv6 address: eight groups, fewer around one "::",
# the last two possibly written as an IPv4 address.
function(_corbel_is_ipv6 text out)
  set(${out} FALSE PARENT_SCOPE)
  set(octet [[(0|[1-9][0-9]?[0-9]?)]])
  if(text MATCHES "^(.*:)${octet}\\.${octet}\\.${octet}\\.${octet}$")
    foreach(part IN ITEMS "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}")
      if(part GREATER 255)
        return()
      endif()
    endforeach()
    set(text "${CMAKE_MATCH_1}0:0")
  endif()
  string(FIND "${text}" "::" gap)
  if(gap EQUAL -1)
    _corbel_hex_groups("${text}" count)
    if(count EQUAL 8)
      set(${out} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${gap} before)
  math(EXPR after_start "${gap} + 2")
  string(SUBSTRING "${text}" ${after_start} -1 after)
  _corbel_hex_groups("${before}" before_count)
  _corbel_hex_groups("${after}" after_count)
  if(before_count GREATER_EQUAL 0 AND after_count GREATER_EQUAL 0)
    math(EXPR count "${before_count} + ${after_count}")
    if(count LESS 8)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Whether text is an absolute address with a scheme and a host. Sets <prefix>_VALID, and when it
# is, <prefix>_SCHEME (lowercase, as the program reads it) and <prefix>_PATH.
function(_corbel_parse_address text prefix)
  set(${prefix}_VALID FALSE PARENT_SCOPE)
  if(NOT text MATCHES [[^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)(.*)$]])
    return()
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" scheme)
  set(authority "${CMAKE_MATCH_2}")
  set(rest "${CMAKE_MATCH_3}")

  if(authority MATCHES [[^\[([0-9A-Fa-f:.]+)\](:[0-9]*)?$]])
    set(port "${CMAKE_MATCH_2}")
    _corbel_is_ipv6("${CMAKE_MATCH_1}" literal)
    if(NOT literal)
      return()
    endif()
  elseif(authority MATCHES [[^([A-Za-z0-9.-]+)(:[0-9]*)?$]])
    set(port "${CMAKE_MATCH_2}")
    # Names of one to 63 letters, digits and inner hyphens, joined by dots.
    set(host "${CMAKE_MATCH_1}")
    set(label [[[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?]])
    if(NOT host MATCHES "^${label}(\\.${label})*$")
      return()
    endif()
    string(REPLACE "." ";" labels "${host}")
    foreach(name IN LISTS labels)
      string(LENGTH "${name}" length)
      if(length GREATER 63)
        return()
      endif()
    endforeach()
  else()
    return()
  endif()
  # An empty port is no port.
  if(port MATCHES "^:([0-9]+)$")
    string(LENGTH "${CMAKE_MATCH_1}" digits)
    if(digits GREATER 5 OR CMAKE_MATCH_1 GREATER 65535)
      return()
    endif()
  endif()

  # A character of a path or query: unreserved, percent-encoded, or a delimiter but ';' and '$'.
  set(char [[([A-Za-z0-9._~!&'()*+,=:@-]|%[0-9A-Fa-f][0-9A-Fa-f])]])
  if(NOT rest MATCHES "^(/${char}*)*(\\?(${char}|[/?])*)?$")
    return()
  endif()
  string(REGEX REPLACE "[?].*$" "" path "${rest}")

  set(${prefix}_VALID TRUE PARENT_SCOPE)
  set(${prefix}_SCHEME "${scheme}" PARENT_SCOPE)
  set(${prefix}_PATH "${path}" PARENT_SCOPE)
endfunction()

# Stops configuring, with the words the program would stop with at start, unless feed is an https
# address of /downloads/versions.json and downloads is the folder of a valid download address.
function(corbel_check_update_addresses feed downloads)
  _corbel_parse_address("${feed}" feed)
  if(NOT feed_VALID OR NOT feed_SCHEME STREQUAL "https" OR NOT feed_PATH STREQUAL "/downloads/versions.json")
    message(FATAL_ERROR "The update feed address built in is not an https address of "
                        "/downloads/versions.json (CORBEL_UPDATE_FEED_ADDRESS is \"${feed}\")")
  endif()
  # The program checks the folder as the update card shows it, with the release archive's name
  # after it, and as the sample card shows it, alone.
  _corbel_parse_address("${downloads}tidewright-latest.tar.gz" archive)
  _corbel_parse_address("${downloads}" folder)
  if(NOT archive_VALID OR NOT folder_VALID)
    message(FATAL_ERROR "The download address built in is not a valid address "
                        "(CORBEL_UPDATE_DOWNLOADS_ADDRESS is \"${downloads}\")")
  endif()
endfunction()

corbel_check_update_addresses("${CORBEL_UPDATE_FEED_ADDRESS}" "${CORBEL_UPDATE_DOWNLOADS_ADDRESS}")
