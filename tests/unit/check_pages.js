'use strict';
// Checks generated pages as a browser would meet them: every page is parsed by libxml2's HTML
// parser (xmllint --html), and every script in a page is compiled by node (node --check).
//
//   node check_pages.js FOLDER...
//
// The pages' markup is of the old kind (tables without end tags, unquoted attributes), which
// that parser takes without complaint; what it reports is markup that breaks: an attribute
// ended by a stray quote, an unknown entity, a tag left open. The one report taken as it is:
// the built-in and own-template product pages close a centring after their button table that
// was closed already, which browsers ignore.

const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const folders = process.argv.slice(2);
if (!folders.length) throw new Error('usage: node check_pages.js FOLDER...');

const xmllint = process.env.XMLLINT || 'xmllint';
if (spawnSync(xmllint, ['--version']).error) {
  throw new Error(`${xmllint} is not installed (run scripts/install-deps.sh: libxml2-utils)`);
}

function pages(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return pages(file);
    return /\.html?$/i.test(entry.name) ? [file] : [];
  });
}

const known = (line) => line.message === 'Unexpected end tag : center' && line.text === '   </CENTER>';

const problems = [];
let checked = 0;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'trolvane-scripts-'));
try {
  for (const file of folders.flatMap(pages)) {
    checked++;
    const text = fs.readFileSync(file, 'latin1');
    const lines = text.split('\n');
    const parsed = spawnSync(xmllint, ['--html', '--noout', file], { encoding: 'latin1' });
    for (const report of parsed.stderr.matchAll(/^.*?:(\d+): HTML parser error : (.*)$/gm)) {
      const line = { message: report[2].trim(), text: lines[Number(report[1]) - 1] };
      if (!known(line)) problems.push(`${file}:${report[1]}: ${line.message}`);
    }
    let n = 0;
    for (const script of text.matchAll(/<SCRIPT[^>]*>([\s\S]*?)<\/SCRIPT>/gi)) {
      const js = path.join(scratch, `${path.basename(file)}-${++n}.js`);
      fs.writeFileSync(js, script[1], 'latin1');
      try {
        execFileSync(process.execPath, ['--check', js], { stdio: 'pipe' });
      } catch (error) {
        problems.push(`${file}: script ${n} does not compile:\n${error.stderr}`);
      }
    }
  }
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
if (!checked) throw new Error(`no pages in ${folders.join(', ')}`);
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.log(`${checked} pages parsed, their scripts compiled`);
