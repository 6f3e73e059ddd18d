# The data layer, the spreadsheet reading and the tool use no window code: no include of the window layer or of Qt's
# widget and GUI modules. The build already refuses the Qt headers there; this also catches
# an include of our own window headers.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/data/* ${SOURCE_DIR}/src/sheets/* ${SOURCE_DIR}/tools/*)
set(found 0)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[\"<](common|forms)/|[\"<]Qt(Widgets|Gui)|[\"<]Q(Widget|Application|GuiApplication|MessageBox|Dialog|Pixmap|Icon|Font|Screen)[>\"]")
      message(SEND_ERROR "${file}: ${line}")
      set(found 1)
    endif()
  endforeach()
endforeach()
if(NOT found)
  message(STATUS "no window code in src/data and tools")
endif()
