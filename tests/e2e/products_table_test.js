'use strict';
// From a shop's 500-row spreadsheet to its pages: imported into the product table by
// trolvane-cli, the product pages with their index and a one-page catalogue written from the
// table, served with the cart script by lighttpd on 127.0.0.1 and shopped in headless
// Chromium for three of the products.
//
//   node products_table_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node products_table_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const settings = [
  'OrderEmail=sales@shop.example',
  'cgiFileName=/shop.cgi',
  'PerlProgram=/usr/bin/perl',
  'currencySymbol=$',
  'savePaymentMethods=Invoice me|',
  'pageRefresh=0',
];

const count = 500;
const product = (n) => ({
  catNo: `T-${1000 + n}`,
  name: `Tea ${n}`,
  price: `${(n % 40) + 1}.${String(n % 100).padStart(2, '0')}`,
  description: `Leaves of tea ${n}, picked by hand.`,
});

// A web shop's export: a byte order mark, columns the table leaves out, a list of pictures,
// quoted descriptions with commas and a second line.
function spreadsheet() {
  let text = '\ufeffID,Type,SKU,Name,Published,Regular price,Images,Description\r\n';
  for (let n = 0; n < count; n += 1) {
    const p = product(n);
    text += `${n},simple,${p.catNo},${p.name},1,${p.price},"tea${n}.jpg, tea${n}b.jpg",` +
            `"${p.description}\nKeep dry."\r\n`;
  }
  return text;
}

const chosen = [0, 249, 499];

test('500 products from a spreadsheet: index, product pages and one-page catalogue order them',
     { timeout: 240000 }, async () => {
  const shop = layShop('table');
  try {
    shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
    shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix');
    fs.writeFileSync(path.join(shop.dir, 'sheet.csv'), spreadsheet());
    assert.match(shop.cli('products', 'import', 'sheet.csv'), new RegExp(`${count} products imported`));
    shop.cli('pages', '--from-table', '-b', 'shop', '-d', shop.www, '--allow-missing');
    shop.cli('catalogue', '--from-table', '-o', path.join(shop.www, 'catalogue.html'));
    const base = serve(shop);

    await withBrowser('table', {}, async (page) => {
      const shot = (what) => page.screenshot({ path: path.join(screenshotDir, `table-${what}.png`),
                                               fullPage: what !== 'index' });
      const goto = async (url) => assert.equal((await page.goto(url)).status(), 200, url);

      await goto(`${base}shop.html`);
      assert.equal(await page.locator('a[href^="shop_"]').count(), count);
      await shot('index');

      for (const n of chosen) {
        const p = product(n);
        await page.context().clearCookies();
        await goto(`${base}shop_${n}.html`);
        const text = await bodyText(page);
        assert.ok(text.includes(p.description), text);
        assert.equal(await page.locator('img[src="tea' + n + '.jpg"]').count(), 1);
        await submit(page, 'Add');
        assert.deepEqual(await cartItems(page), [{ qty: '1', price: p.price, catNo: p.catNo, product: p.name }]);
      }

      await page.context().clearCookies();
      await goto(`${base}catalogue.html`);
      for (const [k, n] of chosen.entries()) {
        const p = product(n);
        const field = page.locator(`input[onchange*="'${p.price}', '${p.name}', '${p.catNo}'"]`);
        assert.equal(await field.count(), 1, p.name);
        await field.fill(String(k + 1));
        await field.press('Tab');
      }
      await shot('catalogue');
      await submit(page, 'Add to shopping cart');
      assert.deepEqual(await cartItems(page), chosen.map((n, k) => {
        const p = product(n);
        return { qty: String(k + 1), price: p.price, catNo: p.catNo, product: p.name };
      }));
    });
  } finally {
    stopServer(shop.runDir);
  }
});
