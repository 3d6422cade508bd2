// page.js: the playground page. An editor for the program, a Web Worker that runs it with the interpreter built
// for WebAssembly (worker.js), and what the command-line program would show: its standard output and its exit
// status. The data the build gathered (the worker's source, the examples, the meanings of the exit statuses) comes
// from the virtual module playground-data (build.mjs).

import {basicSetup} from 'codemirror';
import {EditorView, Decoration, keymap} from '@codemirror/view';
import {StateField, StateEffect, Prec} from '@codemirror/state';
import {workerSource, examples, statusMeanings} from 'playground-data';
import {cellispLanguage, elementEnd} from './language.js';

const welcome = `(define square (lambda (n) (* n n)))
(define fact (lambda (n) (if (= n 0) 1 (* n (fact (- n 1))))))
(list (square 7) (fact 10) '(a "b c") (cons 1 2))
`;

const element = (id) => document.getElementById(id);
const runButton = element('run');
const stopButton = element('stop');
const statusLine = element('status');
const outputText = element('output').appendChild(document.createTextNode(''));
const outputNote = element('output-note');
const examplesMenu = element('examples');
const linkField = element('link');
const shareNote = element('share-note');

// The page shows the first shownLimit characters of the output: laying out more, again and again while a program
// prints without end, would leave the page no time to answer. The whole output (up to the worker's limit) can be
// saved as a file.
const shownLimit = 1 << 18;
const showEvery = 250;  // milliseconds between updates of the shown output while a program runs

// The failed expression, marked where it stands; the mark follows edits until the next run replaces it.
const setFailure = StateEffect.define();
const failureMark = Decoration.mark({class: 'cellisp-error'});
const failureField = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(setFailure)) continue;
      const span = effect.value;
      marks = span === null ? Decoration.none : Decoration.set([failureMark.range(span.from, span.to)]);
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

const view = new EditorView({
  parent: element('source'),
  doc: programInAddress() ?? welcome,
  extensions: [
    Prec.highest(keymap.of([{key: 'Mod-Enter', run: () => { run(); return true; }}])),
    basicSetup,
    cellispLanguage,
    failureField,
  ],
});

function replaceProgram(text) {
  view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text}, effects: setFailure.of(null)});
}

// --- Running -----------------------------------------------------------------------------------------------------

let worker = null;
// The run in progress, or null: the program and the editor's text it was taken from, its output as it came (the
// pieces, their size, the text decoded up to shownLimit) and the timer of the next update of the shown output.
let current = null;

function startWorker() {
  const url = URL.createObjectURL(new Blob([workerSource], {type: 'text/javascript'}));
  const started = new Worker(url);
  URL.revokeObjectURL(url);
  worker = started;
  // A worker that was stopped may still have messages on their way: only the current one's are heard.
  worker.onmessage = (event) => {
    if (worker === started) received(event.data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    if (worker !== started) return;
    finish(`The interpreter stopped unexpectedly: ${event.message}`);
    restartWorker();
  };
}

function restartWorker() {
  worker.terminate();
  startWorker();
}

function setRunning(running) {
  runButton.disabled = running;
  stopButton.disabled = !running;
}

function showStatus(text, status) {
  statusLine.textContent = text;
  if (status === undefined) delete statusLine.dataset.status;
  else statusLine.dataset.status = String(status);
}

function run() {
  if (current !== null) return;
  const program = view.state.doc.toString();
  current = {program, doc: view.state.doc, decoder: new TextDecoder(), started: performance.now(),
             chunks: [], bytes: 0, text: '', partial: false, showing: null};
  outputText.data = '';
  showOutputNote(null);
  view.dispatch({effects: setFailure.of(null)});
  showStatus('Running…');
  element('time').textContent = '';
  setRunning(true);
  worker.postMessage({program});
}

function received(message) {
  if (current === null) return;
  if (message.output) {
    current.chunks.push(message.output);
    current.bytes += message.output.length;
    if (current.text.length < shownLimit) current.text += current.decoder.decode(message.output, {stream: true});
    else current.partial = true;
    current.showing ??= setTimeout(showOutput, showEvery, current);
  }
  if (!message.done) return;
  const run = current;
  clearTimeout(run.showing);
  if (run.text.length < shownLimit) run.text += run.decoder.decode();
  showOutput(run);
  if (run.partial || message.cut) showOutputNote(run, message.cut);
  if (message.status === null) {
    finish(`The interpreter stopped unexpectedly: ${message.error}`);
    restartWorker();
    return;
  }
  finish(`Exit status ${message.status}: ${statusMeanings[message.status] ?? 'unknown status'}`, message.status);
  element('time').textContent = `${Math.round(performance.now() - run.started)} ms`;
  if (message.failureAt >= 0 && view.state.doc.eq(run.doc)) markFailure(run.program, message.failureAt);
  // A run that ran out of memory or stack leaves a large instance behind: a fresh worker gives it back now.
  if (message.status === 2) restartWorker();
}

function showOutput(run) {
  run.showing = null;
  if (run.text.length > shownLimit) run.partial = true;
  const shown = run.partial ? run.text.slice(0, shownLimit) : run.text;
  if (shown.length !== outputText.length) outputText.data = shown;  // shown text only ever grows
}

// Says that the output is longer than what is shown, with a link that saves it whole; null: says nothing.
function showOutputNote(run, cut) {
  const old = outputNote.querySelector('a');
  if (old !== null) URL.revokeObjectURL(old.href);
  outputNote.replaceChildren();
  outputNote.hidden = run === null;
  if (run === null) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(run.chunks, {type: 'application/octet-stream'}));
  link.download = 'output.txt';
  link.textContent = 'Save the output';
  const size = `${(run.bytes / (1 << 20)).toFixed(1)} MiB`;
  outputNote.append(`Only the first ${shownLimit / 1024} Ki characters of the output are shown. `, link,
                    cut ? ` (its first ${size}: the program printed more, which was not kept).` : ` (${size}).`);
}

function finish(text, status) {
  current = null;
  setRunning(false);
  showStatus(text, status);
}

// Marks the element of `program` that starts `offset` bytes (UTF-8) into it.
function markFailure(program, offset) {
  const bytes = new TextEncoder().encode(program);
  const from = new TextDecoder().decode(bytes.subarray(0, offset)).length;
  const to = elementEnd(program, from);
  if (to <= from) return;
  view.dispatch({effects: [setFailure.of({from, to}), EditorView.scrollIntoView(from, {y: 'center'})]});
}

function stop() {
  if (current === null) return;
  restartWorker();
  clearTimeout(current.showing);
  showOutput(current);
  if (current.partial) showOutputNote(current, false);
  finish('Stopped: the program was ended before it finished, and has no exit status');
}

// --- Examples, sharing -------------------------------------------------------------------------------------------

for (const [index, example] of examples.entries()) {
  const option = document.createElement('option');
  option.value = String(index);
  option.textContent = example.name;
  examplesMenu.appendChild(option);
}
// The menu is a command: it goes back to its title, so that choosing the same example again reloads it.
examplesMenu.addEventListener('change', () => {
  const example = examples[Number(examplesMenu.value)];
  examplesMenu.value = '';
  if (example !== undefined) replaceProgram(example.text);
});

// The program carried by the address: index.html#<encodeURIComponent(program)>; null when there is none.
function programInAddress() {
  if (location.hash.length <= 1) return null;
  try {
    return decodeURIComponent(location.hash.slice(1));
  } catch {
    return null;  // not a link that this page made
  }
}

window.addEventListener('hashchange', () => {
  const program = programInAddress();
  if (program !== null && program !== view.state.doc.toString()) replaceProgram(program);
});

element('share').addEventListener('click', async () => {
  const link = `${location.href.replace(/#.*$/s, '')}#${encodeURIComponent(view.state.doc.toString())}`;
  linkField.value = link;
  linkField.hidden = false;
  linkField.select();
  try {
    await navigator.clipboard.writeText(link);
    shareNote.textContent = 'Link copied';
  } catch {
    shareNote.textContent = 'Copy the link above';  // the browser keeps the clipboard to itself here
  }
});

runButton.addEventListener('click', run);
stopButton.addEventListener('click', stop);
startWorker();
setRunning(false);
view.focus();
