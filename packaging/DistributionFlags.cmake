# The distribution's hardening: where dpkg-buildflags is there (Debian and its kin), the flags
# the distribution builds its own packages with, bind-now included, so that the package is
# built as Debian's are. TARNWICK_DISTRIBUTION_FLAGS=OFF builds without them.
option(TARNWICK_DISTRIBUTION_FLAGS "Build with the flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(TARNWICK_DISTRIBUTION_FLAGS AND DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  # C++ and C alike: Debian gives both the same.
  add_compile_options(${flags_CPPFLAGS} ${flags_CXXFLAGS})
  add_link_options(${flags_LDFLAGS})
  message(STATUS "Distribution flags: ${flags_CPPFLAGS} ${flags_CXXFLAGS} ${flags_LDFLAGS}")
endif()
