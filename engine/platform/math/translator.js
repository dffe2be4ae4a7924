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

function elementsIn(node) {
  return [...node.childNodes].filter((child) => child.nodeType === 1);
}

// Whether the element is all that the formula holds, within rows and styles only.
function isWholeFormula(element, root) {
  for (let node = element; node !== root; node = node.parentNode) {
    const parent = node.parentNode;
    if (parent !== root && !['mrow', 'mstyle', 'mpadded'].includes(parent.localName))
      return false;
    if (elementsIn(parent).length !== 1)
      return false;
  }
  return true;
}

// A whole formula that is a table of one row is how converters from TeX align a display, and no table to a listener:
// said as one, it would begin with "1 lines Line 1". Its cells are read in turn. A row within a formula, such as a
// vector in brackets, stays a matrix, and a labelled row keeps its label.
function withoutOneRowTables(root) {
  for (const table of [...root.getElementsByTagName('mtable')].reverse()) {
    const rows = elementsIn(table);
    if (rows.length !== 1 || rows[0].localName !== 'mtr' || !isWholeFormula(table, root))
      continue;
    const row = table.ownerDocument.createElementNS(table.namespaceURI, 'mrow');
    for (const cell of elementsIn(rows[0])) {
      while (cell.firstChild)
        row.appendChild(cell.firstChild);
    }
    table.parentNode.replaceChild(row, table);
  }
  return root;
}

// Converters from TeX write a number a digit at a time, which is drawn as one number and would be said digit by digit.
function withWholeNumbers(root) {
  const isDigits = (node) => node?.localName === 'mn' && /^\s*[0-9.,]*[0-9][0-9.,]*\s*$/.test(node.textContent);
  for (const number of [...root.getElementsByTagName('mn')]) {
    if (!number.parentNode || !isDigits(number))
      continue;
    for (let next = number.nextSibling; next; next = number.nextSibling) {
      if (next.nodeType === 3 && !/\S/.test(next.data)) {
        number.parentNode.removeChild(next);
      } else if (next.nodeType === 1 && isDigits(next) && elementsIn(next).length === 0) {
        number.textContent = number.textContent.trim() + next.textContent.trim();
        number.parentNode.removeChild(next);
      } else {
        break;
      }
    }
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
    return withoutPrefixes(new XMLSerializer().serializeToString(withWholeNumbers(withoutOneRowTables(root))));
  },

  // The rules are ready once this call has returned to C++.
  chooseRules(locale, clearSpeak, verbosity) {
    const domain = clearSpeak && !mathspeakOnly.includes(locale) ? 'clearspeak' : 'mathspeak';
    setupEngine({modality: 'speech', locale, domain, style: styles[domain][verbosity]});
  },

  speak: toSpeech,
});
