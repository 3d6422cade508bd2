// playground.cjs: how fast the browser playground runs a program, against the native program on the same machine.
//     NODE_PATH=build-wasm/web-packages/node_modules node bench/playground.cjs [RUNS]
// Needs build-wasm/ (emcmake cmake -S . -B build-wasm && cmake --build build-wasm), build/cellisp (the release
// build) and Chromium (CHROMIUM, default /usr/bin/chromium). For (fib 25) and (fib 30) it prints the median of RUNS
// runs (default 11) of each: in the page, the time from Run to the shown status, as the page itself shows it, with
// the first run after opening the page apart; natively, the wall time of the whole process. Then the time the
// page takes to open from the disk (the navigation's load event), the median of five openings.
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');

const root = path.join(__dirname, '..');
const runs = Number(process.argv[2] || 11);
const pageUrl = pathToFileURL(path.join(root, 'build-wasm', 'playground', 'index.html')).href;
const native = path.join(root, 'build', 'cellisp');
const fib = (n) => `(define fib (lambda (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))) (fib ${n})`;
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

function nativeMilliseconds(program) {
  const file = path.join(os.tmpdir(), 'cellisp-bench-playground.lsp');
  fs.writeFileSync(file, program);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    execFileSync(native, [file], {stdio: ['ignore', 'ignore', 'inherit']});
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  fs.rmSync(file);
  return median(times);
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cellisp-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    for (const n of [25, 30]) {
      const page = await browser.newPage();
      await page.goto(`${pageUrl}#${encodeURIComponent(fib(n))}`, {waitUntil: 'load'});
      await pause(3000);  // a person reads the page before pressing Run: the worker has warmed up by then
      const times = [];
      for (let i = 0; i <= runs; ++i) {
        await page.click('#run');
        await page.waitForFunction(() => !document.getElementById('run').disabled, {timeout: 60000});
        times.push(parseFloat(await page.$eval('#time', (time) => time.textContent)));
        await pause(100);
      }
      await page.close();
      const page_ = median(times.slice(1));
      const native_ = nativeMilliseconds(fib(n));
      console.log(`(fib ${n}): page ${page_} ms (first run ${times[0]} ms), native ${native_.toFixed(1)} ms, ` +
                  `ratio ${(page_ / native_).toFixed(2)} (first run ${(times[0] / native_).toFixed(2)})`);
    }
    const openings = [];
    for (let i = 0; i < 5; ++i) {
      const page = await browser.newPage();
      await page.goto(pageUrl, {waitUntil: 'load'});
      openings.push(await page.evaluate(() => {
        const [navigation] = performance.getEntriesByType('navigation');
        return navigation.loadEventEnd - navigation.startTime;
      }));
      await page.close();
    }
    console.log(`page opens in ${median(openings).toFixed(0)} ms`);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
