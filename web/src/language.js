// language.js: the editor's view of the language, read as the interpreter reads it.
//
// Blanks are tab, line feed, carriage return and space; every other byte but '(' and ')' belongs to a name. An
// element that starts with a digit is an integer, one that starts with '"' a string running to the next '"' (no
// escapes, across lines too), and a quote mark before an element quotes it.

import {StreamLanguage} from '@codemirror/language';

const builtins = new Set([
  'define', 'lambda', 'cond', 'if', 'quote', 'eval', 'spy',
  'cons', 'car', 'cdr', 'null?', 'list',
  '+', '-', '*', '/', '>', '<', '>=', '<=', '!=', '=',
]);

const isBlank = (ch) => ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r';
const isNameChar = (ch) => ch !== '(' && ch !== ')' && !isBlank(ch);

// The rest of a string literal on this line; state.inString says whether it goes on past the line.
function stringToken(stream, state) {
  state.inString = true;
  while (!stream.eol()) {
    if (stream.next() === '"') {
      state.inString = false;
      break;
    }
  }
  return 'string';
}

function token(stream, state) {
  if (state.inString) return stringToken(stream, state);
  if (stream.eatWhile(isBlank)) return null;
  const ch = stream.next();
  if (ch === '(' || ch === ')') return 'paren';
  if (ch === "'") return 'meta';
  if (ch === '"') return stringToken(stream, state);
  stream.eatWhile(isNameChar);
  if (ch >= '0' && ch <= '9') return 'number';
  return builtins.has(stream.current()) ? 'keyword' : 'variableName';
}

export const cellispLanguage = StreamLanguage.define({
  name: 'cellisp',
  startState: () => ({inString: false}),
  copyState: (state) => ({inString: state.inString}),
  token,
  languageData: {closeBrackets: {brackets: ['(', '"']}},
});

// Where the element that begins at `start` in `text` ends (the index after its last character), by the reader's
// rules: a list to the ')' that balances its '(', counting every parenthesis, or to the end of the text.
export function elementEnd(text, start) {
  let i = start;
  while (text[i] === "'") {
    ++i;
    while (i < text.length && isBlank(text[i])) ++i;
  }
  if (text[i] === '(') {
    let depth = 0;
    for (; i < text.length; ++i) {
      if (text[i] === '(') ++depth;
      else if (text[i] === ')' && --depth === 0) return i + 1;
    }
    return text.length;
  }
  if (text[i] === '"') {
    const close = text.indexOf('"', i + 1);
    return close < 0 ? text.length : close + 1;
  }
  while (i < text.length && isNameChar(text[i])) ++i;
  return i;
}
