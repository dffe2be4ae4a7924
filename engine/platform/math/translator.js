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
    return withoutPrefixes(new XMLSerializer().serializeToString(root));
  },

  // The rules are ready once this call has returned to C++.
  chooseRules(locale, clearSpeak, verbosity) {
    const domain = clearSpeak && !mathspeakOnly.includes(locale) ? 'clearspeak' : 'mathspeak';
    setupEngine({modality: 'speech', locale, domain, style: styles[domain][verbosity]});
  },

  speak: toSpeech,
});
