# The shape that the three engines share.

# Collects the sources and headers below the given folders.
function(lq_glob_sources result)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE sources)
    list(TRANSFORM ARGN APPEND /*.h OUTPUT_VARIABLE headers)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${sources} ${headers})
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# lq_add_engine(<name> PREFIX <prefix> FOLDERS <folder>... [ALSO_EXPORT <function>...])
#
# <name>       the shared library. Its users see include/ alone, and it exports only the functions <prefix>_*.
# <name>_core  the same code as a static library with its inner headers, for the engine's own tests.
function(lq_add_engine name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" PREFIX "FOLDERS;ALSO_EXPORT")
    lq_glob_sources(sources ${arg_FOLDERS})
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
    set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// CMake wants a source file in every library.\n")
    list(PREPEND arg_ALSO_EXPORT ${arg_PREFIX}_*)
    file(CONFIGURE OUTPUT ${exports} CONTENT "{ global: ${arg_ALSO_EXPORT}; local: *; };\n")

    add_library(${name}_core STATIC ${sources} ${anchor})
    target_include_directories(${name}_core PUBLIC include .)
    target_link_libraries(${name}_core PUBLIC Threads::Threads PRIVATE lq_hardening)

    add_library(${name} SHARED ${anchor})
    target_include_directories(${name} INTERFACE include)
    target_link_libraries(${name} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core> lq_hardening)
    target_link_options(${name} PRIVATE LINKER:--version-script=${exports})
    if(NOT LQ_SANITIZE)
        # The sanitizers' own functions come with the program.
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
endfunction()
