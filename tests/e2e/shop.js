'use strict';
// What the browser tests of a shop share: the programs they need, checked before anything
// starts; lighttpd serving a document root with the cart script, stopped however the run
// ends; a fresh headless Chromium per session; and reading back what the cart script showed
// and mailed.
//
//   const shop = require('./shop')({ cli, sourceDir, workDir });
//
// Needs /usr/bin/chromium (or TROLVANE_CHROMIUM), lighttpd (LIGHTTPD or on the PATH)
// and playwright-core in tests/e2e/node_modules; scripts/install-deps.sh installs all
// three. A missing one fails the run: it is never skipped.

const { after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

module.exports = function shop({ cli, sourceDir, workDir }) {
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (error) {
    throw new Error(`playwright-core cannot be loaded from ${__dirname}/node_modules ` +
                    `(run scripts/install-deps.sh): ${error.message}`);
  }
  const chromiumPath = process.env.TROLVANE_CHROMIUM || '/usr/bin/chromium';
  try {
    fs.accessSync(chromiumPath, fs.constants.X_OK);
  } catch {
    throw new Error(`Chromium is not installed at ${chromiumPath} (run scripts/install-deps.sh)`);
  }
  fs.accessSync(cli, fs.constants.X_OK);
  const cgiServer = path.join(sourceDir, 'tests', 'support', 'cgi-server');
  fs.accessSync(cgiServer, fs.constants.X_OK);
  fs.mkdirSync(workDir, { recursive: true });

  const launchArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync'];

  function run(program, args, options = {}) {
    try {
      return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
    } catch (error) {
      throw new Error(`${path.basename(program)} ${args.join(' ')} failed (${error.status}):\n` +
                      `${error.stdout || ''}${error.stderr || ''}`);
    }
  }

  const servers = new Set();

  function stopServer(runDir) {
    if (!fs.existsSync(path.join(runDir, 'pid'))) return;
    run(cgiServer, ['stop', '--run', runDir]);
    servers.delete(runDir);
  }

  // Every server started is stopped however the run ends; one left by an earlier run that
  // was killed is stopped before its folder is laid anew.
  after(() => { for (const runDir of [...servers]) stopServer(runDir); });
  process.on('exit', () => {
    for (const runDir of servers) {
      try { execFileSync(cgiServer, ['stop', '--run', runDir], { stdio: 'ignore' }); } catch { /* exiting */ }
    }
  });
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));

  // A fresh shop folder WORK_DIR/NAME with its document root, server run folder, mail
  // record and stand-in mail program; a server of an earlier run there is stopped first.
  function layShop(name) {
    const dir = path.join(workDir, name);
    const places = {
      dir, www: path.join(dir, 'www'), runDir: path.join(dir, 'run'), mails: path.join(dir, 'mails'),
      ini: path.join(dir, 'trolvane.ini'), mailer: path.join(dir, 'bin', 'sendmail'),
    };
    if (fs.existsSync(path.join(places.runDir, 'pid'))) run(cgiServer, ['stop', '--run', places.runDir]);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(places.www, { recursive: true });
    fs.mkdirSync(places.mails);
    run(cgiServer, ['mailer', places.mailer, '--record', places.mails]);
    places.cli = (...args) => run(cli, ['--settings', places.ini, ...args], { cwd: dir });
    return places;
  }

  // Serves the shop's document root; its base URL.
  function serve(places) {
    servers.add(places.runDir);
    const base = run(cgiServer, ['start', '--root', places.www, '--run', places.runDir,
                                 '--env', 'PATH=/usr/bin:/bin']).trim();
    assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    return base;
  }

  async function withBrowser(name, options, body) {
    const profile = path.join(workDir, `${name}-profile`);
    fs.rmSync(profile, { recursive: true, force: true });
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, args: launchArgs, ...options,
    });
    try {
      const page = context.pages()[0] || await context.newPage();
      page.setDefaultTimeout(20000);
      page.setDefaultNavigationTimeout(30000);
      const problems = [];
      page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
      page.on('dialog', (dialog) => { problems.push(`dialog: ${dialog.message()}`); dialog.dismiss(); });
      await body(page);
      assert.deepEqual(problems, [], 'the pages raised no script errors or dialogs');
    } finally {
      await context.close();
    }
  }

  // Clicks a submit button (or an image button, by its text) and waits for the page the
  // server answers with.
  async function submit(page, buttonName) {
    const [response] = await Promise.all([
      page.waitForNavigation({ waitUntil: 'load' }),
      page.getByRole('button', { name: buttonName, exact: true }).click(),
    ]);
    assert.ok(response, `"${buttonName}" led to a page`);
    assert.equal(response.status(), 200, `"${buttonName}" answered ${response.status()}`);
    return response;
  }

  async function bodyText(page) {
    return (await page.innerText('body')).replace(/\s+/g, ' ');
  }

  // The cart page's update form: one entry per item, from its hidden fields, in order.
  async function cartItems(page) {
    return page.evaluate(() => {
      const items = [];
      for (let i = 1; document.getElementsByName(`qty${i}`).length; i++) {
        const value = (field) => document.getElementsByName(`${field}${i}`)[0].value;
        items.push({ qty: value('qty'), price: value('price'), catNo: value('catNo'), product: value('product') });
      }
      return items;
    });
  }

  function mailsIn(dir) {
    const count = fs.readdirSync(dir).filter((file) => file.endsWith('.call')).length;
    const mails = [];
    for (let n = 1; n <= count; n++) {
      const [program, ...args] = fs.readFileSync(path.join(dir, `${n}.call`), 'latin1').trimEnd().split('\n');
      mails.push({ program, args, text: fs.readFileSync(path.join(dir, `${n}.msg`), 'latin1') });
    }
    return mails;
  }

  return { run, layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems, mailsIn };
};
