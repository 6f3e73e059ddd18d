# The layers of the code, as docs/DEVELOPING.md draws them:
#   forms -> common -> dormitory -> accounts -> store -> files -> schema -> engine -> base
# (each folder of src/data may include only its own and those below it, so that the data
# library's includes have no cycle), no window code below the windows, and no SQL in the
# windows: they read and change the data through the data library's functions.
set(found 0)
macro(refuse file line why)
  message(SEND_ERROR "${file}: ${why}: ${line}")
  set(found 1)
endmacro()

# The data layer, the spreadsheet reading and the tool use no window code: no include of the
# window layer or of Qt's widget and GUI modules. The build already refuses the Qt headers
# there; this also catches an include of our own window headers.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/data/* ${SOURCE_DIR}/src/sheets/* ${SOURCE_DIR}/tools/*)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[\"<](common|forms)/|[\"<]Qt(Widgets|Gui)|[\"<]Q(Widget|Application|GuiApplication|MessageBox|Dialog|Pixmap|Icon|Font|Screen)[>\"]")
      refuse(${file} "${line}" "window code below the windows")
    endif()
  endforeach()
endforeach()

# The arrows between the data library's folders.
set(layers base engine schema files store accounts dormitory)
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} rank)
  file(GLOB files ${SOURCE_DIR}/src/data/${layer}/*)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"data/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"data/([a-z]+)/.*" "\\1" target "${line}")
      list(FIND layers ${target} targetRank)
      if(targetRank LESS 0 OR targetRank GREATER rank)
        refuse(${file} "${line}" "src/data/${layer} may include only the folders below it")
      endif()
    endforeach()
  endforeach()
endforeach()

# The window machinery uses no window of the program.
file(GLOB files ${SOURCE_DIR}/src/common/*)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"forms/")
  foreach(line IN LISTS includes)
    refuse(${file} "${line}" "src/common includes a window")
  endforeach()
endforeach()

# No SQL in the windows: no statement text, no ExecuteSQL, no read of the data store's result
# set (Rs).
file(GLOB files ${SOURCE_DIR}/src/forms/* ${SOURCE_DIR}/src/common/*)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "ExecuteSQL|DBCtrl::Rs|using DBCtrl::Rs|(^|[^A-Za-z0-9_])Rs(\\.|->)")
      refuse(${file} "${line}" "the data store's statements or result set in a window")
    elseif(line MATCHES "\"[^\"]*([Ss][Ee][Ll][Ee][Cc][Tt] [^\"]*[Ff][Rr][Oo][Mm] |[Ii][Nn][Ss][Ee][Rr][Tt] [Ii][Nn][Tt][Oo] |[Dd][Ee][Ll][Ee][Tt][Ee] [Ff][Rr][Oo][Mm] |[Uu][Pp][Dd][Aa][Tt][Ee] [^\" ]+ [Ss][Ee][Tt] |[Ss][Ee][Ll][Ee][Cc][Tt] [*])")
      refuse(${file} "${line}" "SQL in a window")
    endif()
  endforeach()
endforeach()

if(NOT found)
  message(STATUS "the layers keep their arrows; no window code below the windows, no SQL in them")
endif()
