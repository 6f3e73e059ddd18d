# `make package`: a Debian package of what `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick maintainers")
set(CPACK_PACKAGE_CONTACT
  "Tarnwick maintainers <maintainers@users.noreply.c-seed-5c0d7982.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "register of the rooms and students of a student dormitory")
# Lines as the control file shows them: Debian wraps descriptions before 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tarnwick is the desktop program with which the administrator of a student"
  "dormitory keeps the room types, the rooms and the students, and who lives"
  "where: it moves new students in and old ones out and keeps rooms and room"
  "types up to date, behind a login. Its windows are in Simplified Chinese."
  ""
  "It reports the occupancy per room type and per sex (beds, free beds, closed"
  "beds, what needs attention) on screen, printed or as PDF, saves every list as"
  "an Excel workbook or a CSV file, prints every list, and backs its database up"
  "and restores it. The database is one SQLite file, or a database on a"
  "PostgreSQL server that several desks share."
  ""
  "The package also holds tarnwick-db, which creates, checks, copies (a file onto"
  "a server and back), backs up and restores the database, prints the occupancy"
  "report, exports whole tables, resets a forgotten password and brings the data"
  "of an old Access database over.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tarnwick/tarnwick)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries (dpkg-shlibdeps). What the binaries only look up at
# run time is named here: every text on screen is Chinese and the program asks for the Noto
# CJK faces, without which it shows empty boxes; Qt's own translation only turns the
# standard buttons' OK and Cancel into 确定 and 取消, so the program is usable without it.
# Printouts and PDFs are set in Droid Sans Fallback when it is there, so that text copied or
# searched in a saved PDF comes out as the characters shown (with Noto CJK alone some come out
# as look-alike radicals).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-droid-fallback")

# Debian's packages carry no notes of the compiler that built them (.comment): the binaries
# are built without them, and the package holds what the build made.
foreach(program tarnwick tarnwick-db tarnwick-postgresql tarnwick-reports tarnwick-export
    tarnwick-sheets tarnwick-access tarnwick-cards)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>
    VERBATIM)
endforeach()

include(CPack)
