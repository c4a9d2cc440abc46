# Run by `cmake --install`: adds the entries of the installed manuals to the
# dir file of their Info directory. The caller sets QM_DIRMAINT (the program),
# QM_INFODIR (the Info directory, relative to the prefix or absolute) and
# QM_MANUALS (the file names) and QM_WORK (a file of the build tree).
# dirmaint works on a copy there, and the dir file is replaced (through a
# temporary file beside it) only when the copy differs from it, so that
# installing again changes nothing in the Info directory.
if(IS_ABSOLUTE "${QM_INFODIR}")
  set(infodir "$ENV{DESTDIR}${QM_INFODIR}")
else()
  set(infodir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QM_INFODIR}")
endif()
set(dir "${infodir}/dir")
set(work "${QM_WORK}")

file(REMOVE "${work}")
if(EXISTS "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${dir}" "${work}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot copy ${dir}")
  endif()
endif()
foreach(manual IN LISTS QM_MANUALS)
  execute_process(COMMAND "${QM_DIRMAINT}" "${infodir}/${manual}" "${work}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${work}")
    message(FATAL_ERROR "dirmaint could not add ${manual} to ${dir}")
  endif()
endforeach()

set(differs 1)
if(EXISTS "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${dir}" "${work}" RESULT_VARIABLE differs)
endif()
if(differs)
  message(STATUS "Installing: ${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${work}" "${dir}.new" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${dir}.new")
    message(FATAL_ERROR "Cannot write ${dir}.new")
  endif()
  file(RENAME "${dir}.new" "${dir}")
else()
  message(STATUS "Up-to-date: ${dir}")
endif()
file(REMOVE "${work}")
