'use strict';
// A shopper's session against the local shop preview in headless Chromium: the shop is
// written by trolvane-cli into a folder with the real server's cart address in its pages,
// `trolvane-cli preview` serves it on 127.0.0.1, and the order's mails are read back from
// the preview inbox. The shop folder must be byte-identical afterwards.
//
//   node preview_test.js TROLVANE_CLI WORK_DIR

const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [cli, workDir] = process.argv.slice(2);
const chromiumPath = process.env.TROLVANE_CHROMIUM || '/usr/bin/chromium';
const launchArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const vendor = 'sales@shop.example';
const env = { ...process.env, XDG_CACHE_HOME: path.join(workDir, 'cache') };
const run = (...args) => execFileSync(cli, args, { encoding: 'utf8', env, cwd: workDir });

function writeShop(dir) {
  fs.rmSync(workDir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const ini = path.join(workDir, 'trolvane.ini');
  run('--settings', ini, 'settings', 'set', `OrderEmail=${vendor}`, 'Owner_name=Trolvane Teas',
      'cgiFileName=https://shop.example/cgi-bin/shop.cgi', 'currencySymbol=$', 'calcTax=1',
      'showDelivery=1', 'saveTaxMethodsAndCharges=VAT|10|', 'saveDeliveryMethodsAndCharges=Post|4.50|',
      'savePaymentMethods=Invoice me|', 'pageRefresh=0', 'UnixMailProgram=/usr/sbin/sendmail');
  fs.writeFileSync(path.join(workDir, 'products.txt'), 'A-100 12.50 Blue mug\nB-200 3.99 Green tea\n');
  run('--settings', ini, 'cart', '-o', path.join(dir, 'shop.cgi'));
  run('--settings', ini, 'catalogue', '--products', path.join(workDir, 'products.txt'),
      '-o', path.join(dir, 'catalogue.html'), '--format', 'table');
  run('--settings', ini, 'product', '-o', path.join(dir, 'tea.html'), '--name', 'Green tea',
      '--price', '3.99', '--catno', 'B-200');
}

function snapshot(dir) {
  return Object.fromEntries(fs.readdirSync(dir).sort().map((f) => [f, fs.readFileSync(path.join(dir, f), 'latin1')]));
}

// Touches the catalogue page last, so that the preview opens it first.
function writtenLast(file) {
  const later = new Date(Date.now() + 2000);
  fs.utimesSync(file, later, later);
}

let server;
after(() => server?.kill('SIGTERM'));

// Starts the preview and resolves with the address of the page to open.
function startPreview(dir) {
  server = spawn(cli, ['--settings', path.join(workDir, 'trolvane.ini'), 'preview', dir, '--port', '0'],
                 { env });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const page = out.match(/^Open (http:\/\/127\.0\.0\.1:\d+\/\S+) in your browser\.$/m);
      if (page) resolve(page[1]);
    });
    server.stderr.on('data', (chunk) => { out += chunk; });
    server.on('exit', (code) => reject(new Error(`preview ended (${code}):\n${out}`)));
  });
}

test('a whole order in the preview, its mails in the inbox, the shop folder untouched', { timeout: 120000 }, async () => {
  const dir = path.join(workDir, 'shop');
  writeShop(dir);
  writtenLast(path.join(dir, 'catalogue.html'));
  const before = snapshot(dir);
  const catalogue = await startPreview(dir);
  assert.match(catalogue, /\/catalogue\.html$/);

  const context = await chromium.launchPersistentContext(path.join(workDir, 'profile'), {
    executablePath: chromiumPath, headless: true, args: launchArgs });
  try {
    const page = context.pages()[0] || await context.newPage();
    const submit = (name) => Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                                          page.getByRole('button', { name, exact: true }).click()]);
    // The product page's Add and the catalogue's list fill one cart.
    await page.goto(catalogue.replace(/[^/]*$/, 'tea.html'));
    await submit('Add');
    await page.goto(catalogue);
    const qty = page.locator(`input[onchange*="'Blue mug'"]`);
    await qty.fill('2');
    await qty.press('Tab');
    await submit('Add to shopping cart');
    const cart = await page.innerText('body');
    assert.match(cart, /Contents of your shopping cart/);
    assert.match(cart, /Green tea/);
    assert.match(cart, /Blue mug/);
    await submit('Prepare the order');
    await page.locator('input[name="User_name"]').fill('Jane Doe');
    await page.locator('input[name="User_email"]').fill('jane@example.com');
    await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
    await submit('Send the order');
    const text = (await page.innerText('body')).replace(/\s+/g, ' ');
    assert.match(text, /Acknowledgement Dear Jane Doe,/);
    assert.match(text, /Mail has been sent\./);
  } finally {
    await context.close();
  }

  const listing = run('preview', '--inbox', dir).trim().split('\n');
  assert.equal(listing.length, 2, listing.join('\n'));
  assert.match(listing[0], new RegExp(`^1  .*From: =\\?UTF-8\\?B\\?SmFuZSBEb2U=\\?= <jane@example\\.com>  To: ${vendor}  Subject: `));
  assert.match(listing[1], /^2  .*To: jane@example\.com  Subject: /);
  for (const n of ['1', '2']) {
    const mail = run('preview', '--show', n, dir);
    assert.match(mail, /^2 {3}\$12\.50 {3}\$25\.00 {3}A-100 {3}Blue mug$/m);
    assert.match(mail, /^1 {3}\$3\.99 {3}\$3\.99 {3}B-200 {3}Green tea$/m);
  }
  assert.deepEqual(snapshot(dir), before, 'the shop folder is byte-identical');
});
