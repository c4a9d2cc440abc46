# Extracts the messages of the sources afresh and compares them with the
# committed template, leaving out what every edit changes: the source
# locations and the creation date. Run by the test po_template_current.
execute_process(COMMAND ${XGETTEXT} ${XGETTEXT_ARGS} -o ${FRESH} ${SOURCES}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${status})")
endif()

function(messages_of file out)
  file(STRINGS ${file} lines)
  list(FILTER lines EXCLUDE REGEX "^#:|^\"POT-Creation-Date:")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

messages_of(${TEMPLATE} committed)
messages_of(${FRESH} fresh)
if(NOT committed STREQUAL fresh)
  message(FATAL_ERROR "po/quillmark.pot does not hold the messages of the sources: run `make pot`")
endif()
