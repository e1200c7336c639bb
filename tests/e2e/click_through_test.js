'use strict';
// The program as a shop owner meets it: started for the first time on a virtual display
// (Xvfb) under a window manager (Openbox), driven only by keys sent through the X server
// (xdotool), from the start page to the example shop, its preview, and an order placed in
// the preview with headless Chromium, its mails in the preview's inbox. The browser the
// program opens is the desktop's default one, set for this run to a stand-in that notes the
// address. Screenshots of each step go to the test's output folder.
//
//   node click_through_test.js TROLVANE TROLVANE_CLI WORK_DIR SCREENSHOT_DIR

const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [program, cli, workDir, screenshotDir] = process.argv.slice(2);
const chromiumPath = process.env.TROLVANE_CHROMIUM || '/usr/bin/chromium';
const launchArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// What the run needs, found before anything starts: a missing one fails the test.
for (const tool of ['Xvfb', 'openbox', 'xdotool', 'xprop', 'import', 'xdg-open']) {
  try {
    execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
  } catch {
    throw new Error(`${tool} is not installed (run scripts/install-deps.sh)`);
  }
}

fs.rmSync(workDir, { recursive: true, force: true });
fs.rmSync(screenshotDir, { recursive: true, force: true });
fs.mkdirSync(screenshotDir, { recursive: true });
const folder = (name, mode) => {
  const dir = path.join(workDir, name);
  fs.mkdirSync(dir, { recursive: true, mode });
  return dir;
};
const home = folder('home');
const env = {
  PATH: process.env.PATH,
  HOME: home,
  XDG_CONFIG_HOME: folder('config'),
  XDG_DATA_HOME: folder('data'),
  XDG_CACHE_HOME: folder('cache'),
  XDG_RUNTIME_DIR: folder('runtime', 0o700),
  LANG: 'C.UTF-8',
};

// The desktop's default browser for this run: a stand-in that writes down the address.
const opened = path.join(workDir, 'opened.txt');
const standIn = path.join(workDir, 'browser-stand-in');
fs.writeFileSync(standIn, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
fs.mkdirSync(path.join(env.XDG_DATA_HOME, 'applications'));
fs.writeFileSync(path.join(env.XDG_DATA_HOME, 'applications', 'test-browser.desktop'),
                 `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${standIn} %u\n`);
fs.writeFileSync(path.join(env.XDG_CONFIG_HOME, 'mimeapps.list'),
                 '[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n' +
                 'text/html=test-browser.desktop\n');

const started = [];
after(() => { for (const child of started.reverse()) child.kill('SIGTERM'); });

function start(command, args, options = {}) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe'], ...options });
  child.errors = '';
  child.stderr?.on('data', (chunk) => { child.errors += chunk; });
  started.push(child);
  return child;
}

// Xvfb picks a free display and writes its number to the descriptor given.
function startDisplay() {
  const server = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    server.stdio[3].on('data', (chunk) => resolve(`:${String(chunk).trim()}`));
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${server.errors}`)));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, check, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const found = await check();
    if (found) return found;
    if (Date.now() > until) throw new Error(`waited ${seconds} s for ${what}`);
    await sleep(200);
  }
}

const xdotool = (...args) => {
  try {
    return execFileSync('xdotool', args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
};

// The shown window whose title is `title`, once the window manager has mapped it.
const windowTitled = (title) => waitFor(`the window "${title}"`, () => {
  const id = xdotool('search', '--onlyvisible', '--name', `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`)
    .split('\n')[0];
  return id || null;
});

// Keys typed into the window titled `title`, through the X server as a person types them.
async function typeInto(title, ...keys) {
  const id = await windowTitled(title);
  xdotool('windowactivate', '--sync', id);
  await sleep(300);
  xdotool('key', '--clearmodifiers', ...keys);
}

let shot = 0;
async function screenshot(name) {
  await sleep(500);  // the window manager's and the program's last paint
  execFileSync('import', ['-window', 'root', path.join(screenshotDir, `${String(++shot).padStart(2, '0')}-${name}.png`)],
               { env });
}

const listening = (port) => new Promise((resolve) => {
  const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
  socket.on('error', () => resolve(false));
});

test('from the first start to an order in the preview of the example shop', { timeout: 240000 }, async () => {
  env.DISPLAY = await startDisplay();
  start('openbox', ['--sm-disable']);
  await waitFor('the window manager', () => {
    try {
      return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })
        .includes('window id');
    } catch {
      return false;
    }
  }, 10);
  const trolvane = start(program, [], { cwd: home, env: { ...env, QT_QPA_PLATFORM: 'xcb' } });
  const ended = new Promise((resolve) => trolvane.on('exit', (code) => resolve(code)));

  // The start page: the shop choices, on a maximized window.
  const main = await windowTitled('Trolvane');
  await screenshot('start-page');
  const geometry = xdotool('getwindowgeometry', main);
  assert.match(geometry, /Geometry: 1280x/, `the window is maximized:\n${geometry}`);

  // Alt+X: the example shop, in the folder the dialog proposes.
  await typeInto('Trolvane', 'alt+x');
  await windowTitled('Folder for the example shop');
  await screenshot('example-shop-folder');
  await typeInto('Folder for the example shop', 'Return');
  const shop = path.join(home, 'Trolvane example shop');

  // The shop's steps, marked, and the offer of its preview: Yes.
  await windowTitled('Open the example shop');
  await screenshot('example-shop-written');
  assert.ok(fs.existsSync(path.join(shop, 'catalog.html')), 'the example shop is written');
  await typeInto('Open the example shop', 'Return');

  // The preview runs, and the desktop's browser was asked to open the catalogue.
  await windowTitled('Shop Preview');
  const catalogue = await waitFor('the browser to be asked', () =>
    fs.existsSync(opened) && fs.readFileSync(opened, 'utf8').split('\n')[0]);
  assert.match(catalogue, /^http:\/\/127\.0\.0\.1:\d+\/catalog\.html$/);
  await screenshot('preview-running');

  // A shopper orders two teas and a mug in the preview.
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: launchArgs });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const submit = (name) => Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                                          page.getByRole('button', { name, exact: true }).click()]);
    await page.goto(catalogue);
    for (const [product, quantity] of [['Green tea', '2'], ['Blue mug', '1']]) {
      const box = page.locator(`input[onchange*="'${product}'"]`);
      await box.fill(quantity);
      await box.press('Tab');
    }
    await page.screenshot({ path: path.join(screenshotDir, `${String(++shot).padStart(2, '0')}-catalogue.png`) });
    await submit('Add to shopping cart');
    const cart = await page.innerText('body');
    assert.match(cart, /Green tea/);
    assert.match(cart, /Blue mug/);
    await submit('Prepare the order');
    await page.locator('input[name="User_name"]').fill('Jane Doe');
    await page.locator('input[name="User_email"]').fill('jane@example.com');
    await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
    await page.screenshot({ path: path.join(screenshotDir, `${String(++shot).padStart(2, '0')}-order-form.png`) });
    await submit('Send the order');
    const text = (await page.innerText('body')).replace(/\s+/g, ' ');
    assert.match(text, /Dear Jane Doe,/);
    await page.screenshot({ path: path.join(screenshotDir, `${String(++shot).padStart(2, '0')}-acknowledgement.png`) });
  } finally {
    await browser.close();
  }

  // The order reached the preview's inbox: the owner's copy and the shopper's.
  const inbox = execFileSync(cli, ['preview', '--inbox', shop], { env, encoding: 'utf8' }).trim().split('\n');
  assert.equal(inbox.length, 2, inbox.join('\n'));
  assert.match(inbox[0], /From: =\?UTF-8\?B\?SmFuZSBEb2U=\?= <jane@example\.com>/); // "Jane Doe", encoded
  assert.match(inbox[1], /To: jane@example\.com/);

  // Escape stops the preview; Alt+E ends the program.
  const port = Number(new URL(catalogue).port);
  await typeInto('Shop Preview', 'Escape');
  await waitFor('the preview to stop', () => xdotool('search', '--onlyvisible', '--name', '^Shop Preview$') === '' || null);
  // The window goes first; the server stops as the program leaves the preview.
  await waitFor('the preview to stop answering', async () => !(await listening(port)) || null, 10);
  await screenshot('preview-stopped');
  await typeInto('Trolvane - Trolvane example shop', 'alt+e');
  assert.equal(await Promise.race([ended, sleep(20000).then(() => 'still running')]), 0,
               `the program ends cleanly:\n${trolvane.errors}`);
});
