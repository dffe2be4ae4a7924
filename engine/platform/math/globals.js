// What speech-rule-engine expects of its host, in a script engine that offers nothing but the language. This runs
// before the rule engine is loaded.
import * as xmldom from '@xmldom/xmldom';
import * as xpath from 'wicked-good-xpath';

const modules = {'@xmldom/xmldom': xmldom, 'wicked-good-xpath': xpath};

// The rule engine asks for rule files, and C++ supplies them, in either order. Calling into C++ for them would run
// the pending promise jobs out of turn.
const ruleFiles = new Map();
function ruleFile(name) {
  if (!ruleFiles.has(name)) {
    const file = {};
    file.json = new Promise((resolve) => file.supply = resolve);
    ruleFiles.set(name, file);
  }
  return ruleFiles.get(name);
}

Object.assign(globalThis, {
  process: {env: {SRE_JSON_PATH: '.'}},
  require: (name) => modules[name] ?? {},
  // Promise jobs run as soon as a call from C++ returns, so nothing is ever left waiting for a timer.
  setTimeout: (task) => Promise.resolve().then(task),
  SREfeature: {custom: (name) => ruleFile(name).json},
  supplyRules: (name, json) => ruleFile(name).supply(json),
});
