// build.mjs: makes the playground page from the interpreter's browser module, run by the WebAssembly build
// (cmake/wasm.cmake):
//     node web/build.mjs MODULES MODULE_JS ROOT OUT
// MODULES is the node_modules folder that npm ci filled from web/package-lock.json; MODULE_JS the module's
// JavaScript (its .wasm lies beside it); ROOT the source tree; OUT the folder that receives index.html, the
// bundle playground.js that it loads, and guide.html, the language guide.
//
// Everything the page needs is in those files, so that it works opened from the disk, offline: the editor
// (CodeMirror) is bundled, the worker's source is a string in the bundle with the WebAssembly in it as base64, and
// the examples (every .lsp file under examples/) and the meanings of the exit statuses (the README's table) are
// data in the bundle.

import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

const [modules, moduleJs, root, out] = process.argv.slice(2);
if (out === undefined) {
  console.error('usage: node web/build.mjs MODULES MODULE_JS ROOT OUT');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);

// A package of MODULES, whether it is a CommonJS or an ECMAScript module.
async function importPackage(name) {
  const folder = path.join(modules, name);
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  const main = manifest.exports?.['.'];
  const entry = typeof main === 'string' ? main : main?.import ?? main?.default ?? manifest.module ?? manifest.main;
  if (entry === undefined) return createRequire(path.join(folder, 'package.json'))(name);
  return import(pathToFileURL(path.join(folder, entry)).href);
}

function examplesUnder(folder, prefix = '') {
  const found = [];
  for (const entry of fs.readdirSync(folder, {withFileTypes: true}).sort((a, b) => a.name.localeCompare(b.name))) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...examplesUnder(full, `${prefix}${entry.name}/`));
    else if (entry.name.endsWith('.lsp')) found.push({name: prefix + entry.name, text: fs.readFileSync(full, 'utf8')});
  }
  return found;
}

// The rows "| N | meaning |" of the README's table under "## Exit statuses".
function statusMeanings() {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const table = readme.split(/^## Exit statuses$/m)[1]?.split(/^## /m)[0] ?? '';
  const meanings = {};
  for (const [, status, meaning] of table.matchAll(/^\|\s*(\d+)\s*\|\s*(.+?)\s*\|$/gm)) meanings[status] = meaning;
  if (Object.keys(meanings).length < 10) throw new Error('README.md: the table of exit statuses was not found whole');
  return meanings;
}

function workerSource(examples) {
  const wasm = moduleJs.replace(/\.js$/, '.wasm');
  const warmUp = examples.filter((example) => !example.name.startsWith('errors/')).map((example) => example.text);
  return `${fs.readFileSync(moduleJs, 'utf8')}
var CELLISP_WASM = ${JSON.stringify(fs.readFileSync(wasm).toString('base64'))};
var CELLISP_WARM_UP = ${JSON.stringify(warmUp)};
${fs.readFileSync(path.join(here, 'src', 'worker.js'), 'utf8')}`;
}

const escapeHtml = (text) => text.replace(/[&<>"]/g, (ch) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'})[ch]);

async function main() {
  const esbuild = await importPackage('esbuild');
  const {marked} = await importPackage('marked');
  fs.mkdirSync(out, {recursive: true});

  const examples = examplesUnder(path.join(root, 'examples'));
  const data = {workerSource: workerSource(examples), examples, statusMeanings: statusMeanings()};
  const playgroundData = {
    name: 'playground-data',
    setup(build) {
      build.onResolve({filter: /^playground-data$/}, () => ({path: 'playground-data', namespace: 'playground'}));
      build.onLoad({filter: /.*/, namespace: 'playground'}, () => ({
        contents: Object.entries(data).map(([key, value]) => `export const ${key} = ${JSON.stringify(value)};`)
          .join('\n'),
        loader: 'js',
      }));
    },
  };
  await (esbuild.default ?? esbuild).build({
    entryPoints: [path.join(here, 'src', 'page.js')],
    bundle: true,
    format: 'iife',  // a classic script: a page opened from the disk cannot load ECMAScript modules
    minify: true,
    target: 'es2020',
    nodePaths: [modules],
    plugins: [playgroundData],
    outfile: path.join(out, 'playground.js'),
    logLevel: 'warning',
  });

  const style = fs.readFileSync(path.join(here, 'src', 'style.css'), 'utf8');
  const page = fs.readFileSync(path.join(here, 'src', 'index.html'), 'utf8').replace('/* STYLE */', () => style);
  fs.writeFileSync(path.join(out, 'index.html'), page);

  const guide = marked.parse(fs.readFileSync(path.join(root, 'docs', 'LANGUAGE.md'), 'utf8'));
  const title = 'The cellisp language';
  fs.writeFileSync(path.join(out, 'guide.html'), `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
body { max-width: 52rem; margin: 0 auto; padding: 1rem 1.5rem 3rem; font: 16px/1.55 system-ui, sans-serif; color: #1d1d1f; }
pre, code { font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace; font-size: 0.9em; }
pre { background: #f4f4f4; padding: 0.6rem 0.8rem; overflow-x: auto; }
table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.25rem 0.5rem; text-align: left; vertical-align: top; }
</style>
</head>
<body>
<p><a href="index.html">Back to the playground</a></p>
${guide}
</body>
</html>
`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
