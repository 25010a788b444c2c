# One page of the user manual: the chapter's Markdown through cmark, inside
# an HTML page whose title is the chapter's first heading.
# cmake -DCMARK=... -DIN=chapter.md -DOUT=chapter.html -P page.cmake
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
file(STRINGS ${IN} first LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^# *" "" title "${first}")
get_filename_component(name ${IN} NAME_WE)
set(back "")
if(NOT name STREQUAL "index")
  set(back "<p class=\"contents\"><a href=\"index.html\">Зміст посібника</a></p>\n")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"uk\">
<head>
<meta charset=\"utf-8\">
<title>${title} — Бланкер</title>
<link rel=\"stylesheet\" href=\"manual.css\">
</head>
<body>
${body}${back}</body>
</html>
")
