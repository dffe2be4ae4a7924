# The Encoding Standard's index files, turned into C++ for foundation/encoding_indexes.cpp at each build that changes
# them.
set(encoding_index_folder ${CMAKE_CURRENT_SOURCE_DIR}/foundation/encoding_indexes)
set(encoding_index_script ${PROJECT_SOURCE_DIR}/cmake/GenerateEncodingIndexes.cmake)
set(encoding_index_entries ${CMAKE_CURRENT_BINARY_DIR}/generated/encoding_index_entries.inc)
file(GLOB encoding_index_files CONFIGURE_DEPENDS ${encoding_index_folder}/index-*.txt)
add_custom_command(OUTPUT ${encoding_index_entries}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${encoding_index_folder} -DOUTPUT=${encoding_index_entries}
            -P ${encoding_index_script}
    DEPENDS ${encoding_index_files} ${encoding_index_script}
    COMMENT "Generating the encoding indexes")
target_sources(ust_core PRIVATE ${encoding_index_entries})
target_include_directories(ust_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
