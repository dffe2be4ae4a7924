# Language, warnings, sanitizers, output folders, and the tools that make a rebuild quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Line tables keep back traces readable at little cost.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-Og -g1")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# Data files stand beside bin/ exactly as they do once installed.
set(LQ_DATA_DIR ${PROJECT_BINARY_DIR}/share/lumenquill)
set(LQ_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)

# Records are filled with designated initialisers, which leave the other members at their defaults on purpose.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -fno-semantic-interposition)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 sees overlapping copies in plain std::string concatenation (GCC bug 105329).
    add_compile_options(-Wno-restrict)
endif()
if(LQ_WERROR)
    add_compile_options(-Werror)
endif()
if(LQ_ASSERTIONS)
    # As some distributions build: an index past the end, or back() of an empty vector, ends the program at once.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(LQ_SANITIZE)
    add_compile_options(-fsanitize=${LQ_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${LQ_SANITIZE})
    if(LQ_SANITIZE MATCHES "undefined")
        # JavaScriptCore releases its shared pointers through the program's instrumented copy of libstdc++'s code, and
        # the type check cannot know JavaScriptCore's types. The address sanitizer still finds a misused object.
        add_compile_options(-fno-sanitize=vptr)
    endif()
endif()
if(LQ_FUZZ)
    add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
    # GCC's call in each block goes to the counters of tests/fuzz/coverage.cpp, in the fuzz targets and in the shared
    # libraries that they load alike. libFuzzer's own function of that name would end the program.
    add_link_options(LINKER:--wrap=__sanitizer_cov_trace_pc)
endif()

# The hardening that Debian builds its packages with, for the code that is shipped: a stack protector, checked copies
# of the C library's functions, relocations read-only and bound at start, and position-independent programs.
add_library(lq_hardening INTERFACE)
if(NOT LQ_SANITIZE)
    target_compile_options(lq_hardening INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
    target_compile_definitions(lq_hardening INTERFACE _FORTIFY_SOURCE=2)
    target_link_options(lq_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
include(CheckPIESupported)
check_pie_supported()

find_program(CCACHE ccache)
if(CCACHE)
    # These settings let several checkouts share one cache, precompiled headers included.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()
