# Makes the help page of a command-line tool from its --help, so the page and the tool never
# disagree: the template's @CLI_HELP@ becomes the help text, escaped for HTML.
# cmake -DCLI=<tool> -DIN=<template> -DOUT=<page> -P cli_page.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE text RESULT_VARIABLE status
  ENCODING UTF-8)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed: ${status}")
endif()
string(REPLACE "&" "&amp;" text "${text}")
string(REPLACE "<" "&lt;" text "${text}")
string(REPLACE ">" "&gt;" text "${text}")
set(CLI_HELP "${text}")
configure_file(${IN} ${OUT} @ONLY)
