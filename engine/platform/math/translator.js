// The functions that math_translator.cpp calls.
import './globals.js';
import {DOMParser, XMLSerializer} from '@xmldom/xmldom';
import {setupEngine, toSpeech} from 'speech-rule-engine/js/common/system.js';

const styles = {
  clearspeak: {
    terse: 'Fraction_Over:Matrix_SilentColNum',
    medium: 'default',
    verbose: 'Fraction_EndFrac:Roots_RootEnd:AbsoluteValue_AbsEnd:Matrix_EndMatrix',
  },
  mathspeak: {terse: 'sbrief', medium: 'brief', verbose: 'default'},
};
const mathspeakOnly = ['ca', 'da', 'es'];

// Books write <m:math> as often as <math>, and the prefix is declared outside the formula.
function withoutPrefixes(mathml) {
  return mathml.replace(/(<\/?)[\w.-]+:/g, '$1').replace(/<[^>]*>/g, (tag) =>
    tag.replace(/\s(?:xmlns|[\w.-]+:[\w.-]+)\s*=\s*(?:"[^"]*"|'[^']*')/g, ''));
}

// A table of one row is how converters from TeX align a display, and no table to a listener: said as one, it would
// begin with "1 lines Line 1". Its cells are read in turn.
function withoutOneRowTables(root) {
  for (const table of [...root.getElementsByTagName('mtable')].reverse()) {
    const rows = [...table.childNodes].filter((node) => node.nodeType === 1);
    if (rows.length !== 1 || !['mtr', 'mlabeledtr'].includes(rows[0].localName))
      continue;
    const row = table.ownerDocument.createElementNS(table.namespaceURI, 'mrow');
    const cells = [...rows[0].childNodes].filter((node) => node.nodeType === 1);
    // A labelled row's first cell is its label, an equation number.
    for (const cell of rows[0].localName === 'mlabeledtr' ? cells.slice(1) : cells) {
      while (cell.firstChild)
        row.appendChild(cell.firstChild);
    }
    table.parentNode.replaceChild(row, table);
  }
  return root;
}

Object.assign(globalThis, {
  canonicalise(mathml) {
    const parser = new DOMParser({onError: (level, message) => {
      if (level === 'error')
        throw new Error(message);
    }});
    // As XHTML, so that named characters such as &InvisibleTimes; are known.
    const root = parser.parseFromString(withoutPrefixes(mathml), 'application/xhtml+xml').documentElement;
    if (root.localName !== 'math')
      throw new Error('not a math element');
    return withoutPrefixes(new XMLSerializer().serializeToString(withoutOneRowTables(root)));
  },

  // The rules are ready once this call has returned to C++.
  chooseRules(locale, clearSpeak, verbosity) {
    const domain = clearSpeak && !mathspeakOnly.includes(locale) ? 'clearspeak' : 'mathspeak';
    setupEngine({modality: 'speech', locale, domain, style: styles[domain][verbosity]});
  },

  speak: toSpeech,
});
