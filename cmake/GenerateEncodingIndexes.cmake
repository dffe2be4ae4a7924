# cmake -DFOLDER=<folder> -DOUTPUT=<file> -P GenerateEncodingIndexes.cmake
#
# Writes the Encoding Standard's index files of the folder as C++: for index-<name>.txt an array <name> (made an
# identifier) of the index's pointers and code points, in the file's order.
file(GLOB files ${FOLDER}/index-*.txt)
list(SORT files)
set(content "// Generated from the Encoding Standard's index files. Do not edit.\n")
foreach(file IN LISTS files)
    cmake_path(GET file STEM name)
    string(REGEX REPLACE "^index-" "" name ${name})
    string(MAKE_C_IDENTIFIER ${name} identifier)
    file(READ ${file} text)
    # A line is a pointer, a tab and the code point in hexadecimal, mostly followed by a tab and the character.
    string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
    string(REGEX REPLACE " *([0-9]+)\t(0x[0-9A-F]+)(\t[^\n]*)?\n" "{\\1, \\2},\n" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
    string(REGEX MATCH "[^{}0-9A-Fx, \n]|\n[^{]" stray "${text}")
    if(stray)
        message(FATAL_ERROR "${file} has a line that is no pointer and code point")
    endif()
    string(APPEND content "constexpr IndexEntry ${identifier}[] = {${text}};\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
