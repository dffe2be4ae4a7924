// A table's words are kept whole. The style sheet lays a cell out no narrower than its longest word, so that a column
// is never squeezed to a few letters a line; a table whose columns then need more than the width that it stands in
// would widen the page past the window, and the reader would scroll sideways for every line. Such a table has its rows
// drawn one under another, and the cells of a row one under another within it, each headed by its column's header
// where the table has a header row; to a screen reader it is the same table, with its rows, columns and headers. Once
// the page is laid out, and again as its width, the text's size or its font changes, each table is laid out as a
// table to see whether it fits. A word wider than the whole window still breaks, as it does outside a table.

const STACKED_TABLE = "stackedTable";

// The rounding that the web view's widths may differ by, in pixels.
const TABLE_WIDTH_ROUNDING = 0.5;

// The tables directly within the element: within its cells, where it is a table, but not within their tables.
function tablesWithin(element) {
    return [...element.querySelectorAll("table")].filter(
        (table) => table.parentElement.closest("table") === (element.localName === "table" ? element : null),
    );
}

// The width of the box that the table is laid out in, within its padding.
function roomOf(table) {
    let block = table.parentElement;
    while (block && block !== document.body && getComputedStyle(block).display.startsWith("inline"))
        block = block.parentElement;
    while (block && block !== document.body && getComputedStyle(block).display === "contents")
        block = block.parentElement;
    const style = getComputedStyle(block ?? document.body);
    return (block ?? document.body).clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
}

// Whether the table, laid out as a table, stands within its box.
function fitsAsTable(table) {
    return table.getBoundingClientRect().width <= roomOf(table) + TABLE_WIDTH_ROUNDING;
}

// The headers of the table's columns, from its first row where that is all header cells: for each column, the cell
// that heads it.
function columnHeadersOf(table) {
    const [first] = table.rows;
    if (!first || first.cells.length === 0 || [...first.cells].some((cell) => cell.localName !== "th")) return null;
    return [...first.cells].flatMap((cell) => Array(Math.max(cell.colSpan, 1)).fill(cell));
}

// Each cell below a header row is given the words of its column's header, or of the headers of the columns that it
// spans, to be drawn above its own while the table is stacked. A cell that rows above span is taken into account.
function labelCellsByTheirColumns(table) {
    const headers = columnHeadersOf(table);
    if (!headers) return;
    const wordsOf = (header) => header.innerText.replace(/\s+/g, " ").trim();
    const spanned = [];
    for (const row of [...table.rows].slice(1)) {
        let column = 0;
        for (const cell of row.cells) {
            while (spanned[column] > 0) ++column;
            const span = Math.max(cell.colSpan, 1);
            const words = [...new Set(headers.slice(column, column + span))].map(wordsOf).filter((text) => text);
            if (words.length > 0 && cell.localName !== "th") cell.dataset.columnHeader = words.join(", ");
            for (let taken = column; taken < column + span; ++taken) spanned[taken] = Math.max(cell.rowSpan, 1);
            column += span;
        }
        for (let taken = 0; taken < spanned.length; ++taken) if (spanned[taken] > 0) --spanned[taken];
    }
}

function fitTablesToTheWindow() {
    // The settings may come before the page's body.
    if (!document.body) return;
    for (const table of document.querySelectorAll(`table.${STACKED_TABLE}`)) table.classList.remove(STACKED_TABLE);
    // The tables within a stacked table's cells have more room than they had, and are looked at again; those within a
    // table that fits fit with it. Each round lays the page out once.
    for (let tables = tablesWithin(document.body); tables.length > 0; ) {
        const unfit = tables.filter((table) => !fitsAsTable(table));
        for (const table of unfit) {
            if (!table.hasAttribute("data-cells-labelled")) {
                labelCellsByTheirColumns(table);
                table.setAttribute("data-cells-labelled", "");
            }
            table.classList.add(STACKED_TABLE);
        }
        tables = unfit.flatMap(tablesWithin);
    }
}

// What keeps the words of the page whole in their lines, once the page is laid out and again as its width, the
// text's size or its font changes: the tables first, which give the headings in their cells their room; and an audio
// book's caption within the window.
function fitWordsToTheirLines() {
    fitTablesToTheWindow();
    fitHeadingsToTheirWords();
    fitAudioBookCaption();
}

function keepWordsFittedToTheirLines() {
    listen("resize", fitWordsToTheirLines);
    // A font of the page's that comes after the page was laid out draws its words wider or narrower.
    document.fonts.addEventListener("loadingdone", fitWordsToTheirLines);
    fitWordsToTheirLines();
}
