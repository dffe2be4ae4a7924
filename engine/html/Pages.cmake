# Builds what every reader page carries into the engine: scripts, style sheets, icons and fonts.

set(assets ${CMAKE_CURRENT_LIST_DIR}/assets)

find_program(WOFF2_COMPRESS woff2_compress REQUIRED)
find_file(TIRESIAS_FONT tiresias_pcfont.ttf PATHS /usr/share/fonts/truetype/tiresias REQUIRED)
set(tiresias ${CMAKE_CURRENT_BINARY_DIR}/tiresias)
add_custom_command(OUTPUT ${tiresias}.woff2 DEPENDS ${TIRESIAS_FONT}
    COMMAND ${CMAKE_COMMAND} -E copy ${TIRESIAS_FONT} ${tiresias}.ttf
    COMMAND ${WOFF2_COMPRESS} ${tiresias}.ttf > ${tiresias}.log 2>&1)

function(lq_page_script name)
    list(TRANSFORM ARGN PREPEND ${assets}/ OUTPUT_VARIABLE parts)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(OUTPUT ${script} DEPENDS ${parts} COMMAND ${CMAKE_COMMAND} -E cat ${parts} > ${script})
endfunction()
lq_page_script(reader_page.js common.js reader_scrolling.js reader_highlight.js reader_formulas.js reader_item_numbers.js
    reader_tables.js reader_heading_sizes.js reader_audio_caption.js reader_focus_lines.js reader_focus_mark.js
    reader_theme_marks.js reader_settings.js reader_input.js reader_reach.js reader_start.js)
lq_page_script(pdf_page.js common.js pdf_view.js pdf_layout.js pdf_input.js pdf_start.js)

set(fonts font_tiresias ${tiresias}.woff2)
macro(lq_fonts subset suffix)
    foreach(font IN ITEMS ${ARGN})
        string(MAKE_C_IDENTIFIER font_${font}${suffix} identifier)
        list(APPEND fonts ${identifier} ${LQ_NODE_MODULES}/@fontsource/${font}/files/${font}-${subset}-400-normal.woff2)
    endforeach()
endmacro()
set(extended_fonts arimo atkinson-hyperlegible didact-gothic libre-baskerville open-sans tinos)
lq_fonts(latin "" ${extended_fonts} comic-neue opendyslexic)
lq_fonts(latin-ext _extended ${extended_fonts})

lq_embed(ust_core NAMESPACE ust::assets HEADER page_assets.h FILES
    jquery ${LQ_NODE_MODULES}/jquery/dist/jquery.min.js
    readerScript ${CMAKE_CURRENT_BINARY_DIR}/reader_page.js
    pdfScript ${CMAKE_CURRENT_BINARY_DIR}/pdf_page.js
    readerStyle ${assets}/reader.css
    pdfStyle ${assets}/pdf.css
    controlsStyle ${assets}/controls.css
    bookmarkIcon ${assets}/bookmark.png
    nextDocumentIcon ${assets}/next_document.png
    linkIcon ${assets}/link.png
    coverPlaceholder ${assets}/cover.png
    ${fonts})
