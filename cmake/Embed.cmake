# lq_embed(<target> NAMESPACE <namespace> HEADER <name.h> FILES <identifier> <file> [<identifier> <file>]...)
#
# Builds files into a target. The generated header declares `extern const std::string_view <identifier>` for each; a
# zero follows the bytes. A file may be the output of a custom command.
function(lq_embed target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAMESPACE;HEADER" FILES)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    while(arg_FILES)
        list(POP_FRONT arg_FILES identifier file)
        cmake_path(ABSOLUTE_PATH file)
        string(MAKE_C_IDENTIFIER "embedded_${arg_NAMESPACE}_${identifier}" symbol)
        string(APPEND declarations "extern const std::string_view ${identifier};\n")

        set(source ${folder}/${symbol}.cpp)
        file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [[
#include <string_view>
asm(".pushsection .rodata\n@symbol@_begin: .incbin \"@file@\"\n@symbol@_end: .byte 0\n.popsection");
extern "C" __attribute__((visibility("hidden"))) const char @symbol@_begin[], @symbol@_end[];
namespace @arg_NAMESPACE@ {
extern const std::string_view @identifier@(@symbol@_begin, @symbol@_end);
}
]])
        # In its depend mode ccache does not see .incbin and would keep the old bytes. It never caches -save-temps.
        set_source_files_properties(${source} PROPERTIES
            OBJECT_DEPENDS ${file} COMPILE_OPTIONS -save-temps=obj SKIP_PRECOMPILE_HEADERS ON)
        target_sources(${target} PRIVATE ${source})
    endwhile()
    file(CONFIGURE OUTPUT ${folder}/${arg_HEADER}
         CONTENT "#pragma once\n#include <string_view>\nnamespace ${arg_NAMESPACE} {\n${declarations}}\n")
    target_include_directories(${target} PUBLIC ${folder})
endfunction()
