# Joins the chart-operations script from script/manifest.txt into OUT:
#   json NAME path   ->  const NAME = JSON.parse("<file text as a string>");
#   js path          ->  the file's text
# Paths are relative to the manifest. script/assemble.mjs does the same for
# node, byte for byte.
get_filename_component(dir ${MANIFEST} DIRECTORY)
file(STRINGS ${MANIFEST} lines)
file(WRITE ${OUT}.tmp "\"use strict\";\n")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" parts "${line}")
  list(GET parts 0 kind)
  if(kind STREQUAL "json")
    list(GET parts 1 name)
    list(GET parts 2 path)
    file(READ ${dir}/${path} text)
    string(STRIP "${text}" text)
    # As a string given to JSON.parse: engines read that far faster than the
    # same data written as an object literal.
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    file(APPEND ${OUT}.tmp "const ${name} = JSON.parse(\"${text}\");\n")
  elseif(kind STREQUAL "js")
    list(GET parts 1 path)
    file(READ ${dir}/${path} text)
    file(APPEND ${OUT}.tmp "${text}")
  endif()
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
