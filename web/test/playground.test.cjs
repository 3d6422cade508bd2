// playground.test.cjs: the playground page in headless Chromium, used as a person uses it: typing a program and
// running it, reading the output and the status, stopping, choosing an example, opening a shared link.
//     NODE_PATH=build-wasm/web-packages/node_modules node --test web/test/
// CELLISP_PLAYGROUND names the page (default: build-wasm/playground/index.html), CHROMIUM the browser (default:
// /usr/bin/chromium). The page is opened from the disk, as a person opens it; no server is involved.
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');

const root = path.join(__dirname, '..', '..');
const pagePath = path.resolve(process.env.CELLISP_PLAYGROUND || path.join(root, 'build-wasm', 'playground', 'index.html'));
const pageUrl = pathToFileURL(pagePath).href;

let browser;
let profile;
const scriptErrors = [];

before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cellisp-chromium-'));
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  fs.rmSync(profile, {recursive: true, force: true});
});

async function openPage(url = pageUrl) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => scriptErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') scriptErrors.push(`console error: ${message.text()}`);
  });
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForSelector('#source .cm-content');
  return page;
}

// Replaces the program by typing `text` into the editor, as a person would.
async function typeProgram(page, text) {
  await page.click('#source .cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  assert.equal(await editorText(page), text, 'the editor holds what was typed');
}

const editorText = (page) => page.$eval('#source .cm-content', (content) =>
  [...content.querySelectorAll('.cm-line')].map((line) => line.textContent).join('\n'));

async function runAndWait(page, timeout = 60000) {
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('run').disabled, {timeout});
  return page.evaluate(() => ({
    output: document.getElementById('output').textContent,
    status: document.getElementById('status').textContent,
    code: document.getElementById('status').dataset.status,
    marked: [...document.querySelectorAll('.cellisp-error')].map((mark) => mark.textContent).join(''),
  }));
}

const recursion = (n) => `(define c (lambda (n) (if (= n 0) 0 (+ 1 (c (- n 1)))))) (c ${n})`;

test('the page opens from the disk in under a second', async () => {
  const page = await openPage();
  const milliseconds = await page.evaluate(() => {
    const [navigation] = performance.getEntriesByType('navigation');
    return navigation.loadEventEnd - navigation.startTime;
  });
  assert.ok(milliseconds < 1000, `the page took ${milliseconds} ms to open`);
  assert.match(await page.$eval('#guide', (link) => link.href), /guide\.html$/);
  await page.close();
});

test('a typed program prints what the command-line program prints, with its status', async () => {
  const page = await openPage();
  await typeProgram(page, '(define x 5)\n(spy "héllo wörld")\n(list x (* x 2) \'(a "b c"))');
  const result = await runAndWait(page);
  assert.equal(result.output, 'héllo wörld\n(5 10 (a b c))\n');
  assert.equal(result.code, '0');
  assert.match(result.status, /^Exit status 0: success/);
  assert.equal(result.marked, '');
  // Keywords, strings and numbers are highlighted, each in a style of its own.
  const styles = Object.fromEntries(await page.$$eval('#source .cm-line span',
    (spans) => spans.map((span) => [span.textContent, span.className])));
  for (const token of ['define', 'spy', '"héllo wörld"', '5', '2']) assert.ok(styles[token], `${token} is highlighted`);
  assert.equal(new Set([styles.define, styles['"héllo wörld"'], styles['5']]).size, 3);
  assert.equal(styles.define, styles.spy);
  // The parenthesis before the cursor and its partner are shown as a pair.
  await page.keyboard.press('End');
  assert.equal(await page.$$eval('.cm-matchingBracket', (brackets) => brackets.length), 2);
  await page.close();
});

test('a failure marks its expression where it stands, past text of several bytes a character', async () => {
  const page = await openPage();
  await typeProgram(page, '(spy "ünïcödé")\n(define x 5)\n(+ x (car 5))');
  let result = await runAndWait(page);
  assert.equal(result.output, 'ünïcödé\nWrong type of argument in car\n--> (+ x (car 5))\n');
  assert.equal(result.code, '6');
  assert.match(result.status, /^Exit status 6: wrong kind of argument/);
  assert.equal(result.marked, '(+ x (car 5))');
  await typeProgram(page, '(define f (lambda (n) (g n)))\n(f \'x)');
  result = await runAndWait(page);
  assert.equal(result.output, 'Unknown function call: g\n--> (g n)\n');
  assert.equal(result.marked, '(g n)');
  await typeProgram(page, '(define zy 1)\n zy zz');
  result = await runAndWait(page);
  assert.equal(result.output, 'Unkonwn identifier: zz\n--> zz\n');
  assert.equal(result.marked, 'zz');
  await page.close();
});

test('Stop ends an endless loop, and the next run works', async () => {
  const page = await openPage();
  await typeProgram(page, '(define f (lambda (n) (f n))) (f 1)');
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Running'));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await page.$eval('#run', (button) => button.disabled), true, 'the loop is still running');
  await page.click('#stop');
  assert.match(await page.$eval('#status', (status) => status.textContent), /^Stopped/);
  await typeProgram(page, '(+ 1 2)');
  const result = await runAndWait(page);
  assert.equal(result.output, '3\n');
  assert.equal(result.code, '0');
  await page.close();
});

test('an example chosen from the menu runs as its expected output says', async () => {
  const page = await openPage();
  const names = await page.$$eval('#examples option', (options) => options.map((option) => option.textContent));
  assert.ok(names.includes('errors/division_by_zero.lsp'), 'the examples of subfolders are listed too');
  for (const name of ['factorial.lsp', 'errors/division_by_zero.lsp']) {
    const value = await page.$$eval('#examples option', (options, wanted) =>
      options.find((option) => option.textContent === wanted).value, name);
    await page.select('#examples', value);
    const file = path.join(root, 'examples', name);
    assert.equal(await editorText(page), fs.readFileSync(file, 'utf8'));
    const [, status, output] = fs.readFileSync(file.replace(/\.lsp$/, '.expected'), 'utf8')
      .match(/^(?:===.*\n)?--- (\d+)\n([\s\S]*)$/);
    const result = await runAndWait(page);
    assert.equal(result.output, output);
    assert.equal(result.code, status);
  }
  await page.close();
});

test('a long output shows its beginning, and saves whole', async () => {
  const page = await openPage();
  await typeProgram(page, '(define f (lambda (n) (if (= n 0) 0 (f (- (spy n) 1))))) (f 100000)');
  const result = await runAndWait(page);
  let expected = '';
  for (let n = 100000; n > 0; --n) expected += `${n}\n`;
  expected += '0\n';
  assert.equal(result.output, expected.slice(0, 256 * 1024));
  assert.equal(result.code, '0');
  const saved = await page.$eval('#output-note a', async (link) => (await fetch(link.href)).text());
  assert.equal(saved, expected);
  await page.close();
});

test('a shared link opens its program, which runs', async () => {
  const page = await openPage();
  const program = '(define greet (lambda (who) (list "hello" who)))\n(greet \'#world%20)';
  await typeProgram(page, program);
  await page.click('#share');
  const link = await page.$eval('#link', (field) => field.value);
  assert.equal(link, `${pageUrl}#${encodeURIComponent(program)}`);
  await page.close();
  const opened = await openPage(link);
  assert.equal(await editorText(opened), program);
  const result = await runAndWait(opened);
  assert.equal(result.output, '(hello #world%20)\n');
  await opened.close();
});

test('running out of stack or memory ends the run with the message and status 2', async () => {
  const page = await openPage();
  await typeProgram(page, recursion(100000000));
  let result = await runAndWait(page);
  assert.match(result.output, /^(Recursion too deep|Error allocating memory)\n--> \(if \(= n 0\) 0 \(\+ 1 \(c \(- n 1\)\)\)\)\n$/);
  assert.equal(result.code, '2');
  // A tail loop that keeps every list it builds fills the memory the browser gives the module.
  await typeProgram(page, '(define f (lambda (l) (f (cons 1 l)))) (f ())');
  result = await runAndWait(page, 120000);
  assert.equal(result.output, 'Error allocating memory\n--> (f (cons 1 l))\n');
  assert.equal(result.code, '2');
  // A long tail loop runs in constant memory.
  await typeProgram(page, '(define loop (lambda (n) (if (= n 0) 0 (loop (- n 1))))) (loop 3000000)');
  result = await runAndWait(page);
  assert.equal(result.output, '0\n');
  await page.close();
});

test('recursion 100000 calls deep runs', async () => {
  const page = await openPage();
  await typeProgram(page, recursion(100000));
  const result = await runAndWait(page);
  assert.equal(result.output, '100000\n');
  await page.close();
});

test('no script errors on the page', () => {
  assert.deepEqual(scriptErrors, []);
});
