# The math translator: its script is built into the engine, and its rule files are laid out as the rules folder.

set(math_script ${CMAKE_CURRENT_BINARY_DIR}/math_translator.js)
add_custom_command(OUTPUT ${math_script}
    COMMAND ${LQ_NODE_MODULES}/.bin/esbuild ${CMAKE_CURRENT_LIST_DIR}/translator.js --bundle --minify-whitespace
            --define:global=globalThis --log-level=error --outfile=${math_script}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/translator.js ${CMAKE_CURRENT_LIST_DIR}/globals.js
            ${PROJECT_SOURCE_DIR}/package-lock.json
    COMMENT "Bundling the math translator")
lq_embed(ust_core NAMESPACE ust::embedded HEADER math_script.h FILES mathTranslator ${math_script})

set(math_rules ${LQ_NODE_MODULES}/speech-rule-engine/lib/mathmaps)
configure_file(${math_rules}/base.json ${LQ_DATA_DIR}/math/base.json COPYONLY)
foreach(language IN ITEMS af ca da de en es fr hi it ko nb nn sv)
    configure_file(${math_rules}/${language}.json ${LQ_DATA_DIR}/math/Languages/${language}/rules.json COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${LQ_DATA_DIR}/math/Braille/Nemeth ${LQ_DATA_DIR}/math/Braille/UEB)
