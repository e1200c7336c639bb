'use strict';
// A shopper on the owner's own page in headless Chromium: a page with its own style sheet
// and a long inline script, into which trolvane-cli insert-cart put two products' buttons,
// served by lighttpd with the cart script beside it, through to the mails.
//
//   node own_page_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node own_page_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems, mailsIn } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const vendor = 'sales@shop.example';
const shopper = { name: 'Jane Doe', email: 'jane.doe@example.org' };
const settings = [
  `OrderEmail=${vendor}`,
  'cgiFileName=/shop.cgi',
  'PerlProgram=/usr/bin/perl',
  'currencySymbol=$',
  'calcTax=1',
  'showDelivery=1',
  'saveTaxMethodsAndCharges=VAT|10|No tax|0|',
  'saveDeliveryMethodsAndCharges=Post|2|Collect|0|',
  'savePaymentMethods=Invoice me|',
  'pageRefresh=0',
];

// The owner's page: a style sheet, and an inline script of one line far longer than any
// editor line, which counts the products on the page once it has loaded.
const script = `var catalogue = [${Array.from({ length: 150 }, (_, n) => `"item-${n}"`).join(',')}];` +
  ' window.addEventListener("load", function () {' +
  ' document.getElementById("count").textContent = document.forms.length / 2 + " products"; });';
const ownPage = [
  '<HTML>',
  '<HEAD><TITLE>Trolvane Teas</TITLE>',
  '<STYLE>body { background: #f4efe6; font-family: serif; } h2 { color: #6b3e26; }</STYLE>',
  `<SCRIPT>${script}</SCRIPT>`,
  '</HEAD>',
  '<BODY>',
  '<H1>Trolvane Teas, our own page</H1>',
  '<P ID="count"></P>',
  '<H2>Blue mug</H2>',
  '',
  '<H2>Green tea</H2>',
  '',
  '</BODY>',
  '</HTML>',
  '',
].join('\n');

const products = [
  { name: 'Blue mug', price: '12.50', catNo: 'A-100', qty: '2', line: 10,
    describe: ['--image', 'mug.gif', '--product-title', 'Blue mug', '--subtitle', 'Holds a pint'] },
  { name: 'Green tea', price: '3.99', catNo: 'B-200', qty: '1', line: 12, describe: [] },
];

test('two products put into the owner\'s page are added, shown, ordered and mailed', { timeout: 120000 }, async () => {
  const shop = layShop('own-page');
  try {
    shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
    shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix');
    const pageFile = path.join(shop.www, 'teas.html');
    fs.writeFileSync(pageFile, ownPage);
    // The later product first, so the earlier one's line number still holds.
    for (const p of [...products].reverse()) {
      shop.cli('insert-cart', '--page', pageFile, '-o', pageFile, '--line', String(p.line),
               '--name', p.name, '--price', p.price, '--catno', p.catNo, '--qty', p.qty, ...p.describe);
    }
    const written = fs.readFileSync(pageFile, 'latin1');
    assert.ok(written.includes(`<SCRIPT>${script}</SCRIPT>\n`), 'the long script line is whole');
    assert.ok(written.startsWith(ownPage.slice(0, ownPage.indexOf('<H2>Blue mug</H2>'))));
    assert.ok(written.endsWith('</BODY>\n</HTML>\n'));

    const base = serve(shop);
    await withBrowser('own-page', {}, async (page) => {
      const url = `${base}teas.html`;
      assert.equal((await page.goto(url)).status(), 200);
      assert.equal(await page.textContent('#count'), '2 products', 'the owner\'s script still runs');
      assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('h2')).color),
                   'rgb(107, 62, 38)');
      assert.match(await bodyText(page), /Blue mug \$12\.50 Blue mug Holds a pint/);
      for (const image of ['addtobag.gif', 'showcart.gif']) {
        const width = await page.evaluate(async (src) => {
          const img = new Image();
          img.src = src;
          await img.decode();
          return img.naturalWidth;
        }, image);
        assert.equal(width, 32, `${image} lies beside the page`);
      }
      await page.screenshot({ path: path.join(screenshotDir, 'own-page.png'), fullPage: true });

      // Each product's Add puts it in the cart; Display shows the cart as it stands.
      const cartItem = (p) => ({ qty: p.qty, price: p.price, catNo: p.catNo, product: p.name });
      const click = (name, n) => Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                                              page.getByRole('button', { name }).nth(n).click()]);
      await click('Add', 0);
      assert.deepEqual(await cartItems(page), [cartItem(products[0])]);
      await page.goto(url);
      await click('Display', 1);
      assert.match(await bodyText(page), /Contents of your shopping cart/);
      assert.deepEqual(await cartItems(page), [cartItem(products[0])]);
      await page.goto(url);
      await click('Add', 1);
      assert.deepEqual(await cartItems(page), products.map(cartItem));
      const charged = /Total price \$ ?28\.99 Sales Tax \(10%\) \$ ?2\.90 Delivery \$ ?2\.00 Total payable \$ ?33\.89/;
      assert.match(await bodyText(page), charged);

      // The payment desk, and the order through to both mails.
      await submit(page, 'Prepare the order');
      assert.match(await bodyText(page), /Order Form/);
      assert.match(await bodyText(page), charged);
      await page.locator('input[name="User_name"]').fill(shopper.name);
      await page.locator('input[name="User_email"]').fill(shopper.email);
      await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
      await submit(page, 'Send the order');
      assert.match(await bodyText(page), /Mail has been sent\./);
    });

    const mails = mailsIn(shop.mails);
    assert.deepEqual(mails.map((m) => m.args), [['-oi', '-f', vendor, vendor], ['-oi', '-f', vendor, shopper.email]], 'mail recipients (the stand-in is a sendmail)');
    const orderLines = ['2   $12.50   $25.00   A-100   Blue mug', '1   $3.99   $3.99   B-200   Green tea'];
    for (const { text } of mails) {
      const ordered = text.split('\n').filter((line) => /^\d+   \$/.test(line));
      assert.deepEqual(ordered.sort(), [...orderLines].sort(), text);
    }
    assert.ok(mails[1].text.split('\n').includes('Total Payable  \t=\t33.89'), mails[1].text);
  } finally {
    stopServer(shop.runDir);
  }
});

// The owner's page that declares UTF-8 gets the euro sign and the product's name in UTF-8
// too. (A page that does not declare it is read by Chromium as Windows-1252, its own text
// included, so only the bytes of that case are checked, by the command's tests.)
test('a UTF-8 page shows the inserted euro price as the browser reads it', { timeout: 60000 }, async () => {
  const shop = layShop('own-page-utf8');
  try {
    shop.cli('settings', 'set', ...settings, 'currencySymbol=\u20ac');
    const pages = {
      'declared.html': '<HTML><HEAD><META CHARSET="utf-8"><TITLE>Teas</TITLE></HEAD>\n<BODY>\n</BODY></HTML>\n',
      'http-equiv.html': '<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">' +
        '<TITLE>Caf\u00e9 teas</TITLE></HEAD>\n<BODY>\n</BODY></HTML>\n',
    };
    for (const [name, text] of Object.entries(pages)) {
      const pageFile = path.join(shop.www, name);
      fs.writeFileSync(pageFile, text, 'utf8');
      shop.cli('insert-cart', '--page', pageFile, '-o', pageFile, '--line', '3', '--name', 'Caf\u00e9 mug',
               '--price', '12.50', '--catno', 'C-1', '--product-title', 'Caf\u00e9 mug');
    }
    const base = serve(shop);
    await withBrowser('own-page-utf8', {}, async (page) => {
      for (const name of Object.keys(pages)) {
        assert.equal((await page.goto(`${base}${name}`)).status(), 200);
        const text = await bodyText(page);
        assert.match(text, /\u20ac12\.50/, name);
        assert.match(text, /Caf\u00e9 mug/, name);
        assert.doesNotMatch(text, /\ufffd/, name);
      }
    });
  } finally {
    stopServer(shop.runDir);
  }
});
