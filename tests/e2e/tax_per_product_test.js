'use strict';
// A shop taxing each product at its own rate, with prices that include the tax, in headless
// Chromium: products at 19 % from a one-page catalogue and one at 7 % from its product page,
// through the cart page and the order form to the order mails, in English and German; and,
// prices without tax, a one-page catalogue from the product table with a 19 % and a 7 %
// product. Every total is the hand-computed one.
//
//   node tax_per_product_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node tax_per_product_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, mailsIn } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const vendor = 'sales@shop.example';
const shopper = { name: 'Jane Doe', email: 'jane.doe@example.com' };

const settings = [
  `OrderEmail=${vendor}`,
  'QueryEmail=info@shop.example',
  'cgiFileName=/shop.cgi',
  'PerlProgram=/usr/bin/perl',
  'currencySymbol=$',
  'calcTax=1',
  'showDelivery=1',
  'saveTaxMethodsAndCharges=Standard|19|Reduced|7|',
  'saveDeliveryMethodsAndCharges=Standard|4.90|',
  'savePaymentMethods=Invoice me|',
  'pageRefresh=0',
];

// The catalogue's products have no rate of their own: they take the first, 19 %.
const productFile = 'M-1 12.50 Blue mug\nS-1 1.19 Sticker\n';
const details = '>MAINTTL:Food\n>MAINIMG:food.gif\n>MAINTXT:Food\n>TTLIMG:title.gif\n>TTLSTR:Food\n' +
  '>PRICE:2.99\n>NAME:Bread\n>CATNO:B-1\n>SMLIMG:b.gif\n>PRDIMG:bb.gif\n>PRDTTL:Bread\n' +
  '>PRDSTL:Rye\n>PRDTXT:A loaf.\n>TAX:7\n}\n';

// 2 x 12.50 + 3 x 1.19 = 28.57 at 19 %, which holds 28.57 * 19 / 119 = 4.5616 -> 4.56 on
// 24.01 net; 2.99 at 7 %, which holds 0.1956 -> 0.20 on 2.79 net. Nothing is added for
// tax: 28.57 + 2.99 + delivery 4.90 = 36.46.
const languages = [
  { language: 'English', prepare: 'Prepare the order', send: 'Send the order',
    lines: /Tax included \(7%\) on net \$ 2\.79 \$ 0\.20 Tax included \(19%\) on net \$ 24\.01 \$ 4\.56/,
    payable: /Total payable \$ ?36\.46/, customerPayable: 'Total Payable  \t=\t36.46' },
  { language: 'German', prepare: 'Bestellen', send: 'Bestellung senden',
    lines: /Enthaltene Steuer \(7%\) auf netto \$ 2\.79 \$ 0\.20 Enthaltene Steuer \(19%\) auf netto \$ 24\.01 \$ 4\.56/,
    payable: /Gesamtpreis \$ ?36\.46/, customerPayable: 'Gesamtsumme  \t=\t36.46' },
];

async function typeQuantity(page, product, quantity) {
  const field = page.locator(`input[onchange*="'${product}'"]`);
  await field.fill(String(quantity));
  await field.press('Tab');  // the field's onChange fires when it loses the focus
}

for (const l of languages) {
  test(`${l.language}: a cart of 19 % and 7 % products with prices including tax`, { timeout: 120000 }, async () => {
    const shop = layShop(`tax-${l.language}`);
    try {
      shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
      shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix', '--language', l.language,
               '--tax-per-product', '--prices-include-tax');
      fs.writeFileSync(path.join(shop.dir, 'products.txt'), productFile);
      shop.cli('catalogue', '--products', path.join(shop.dir, 'products.txt'),
               '-o', path.join(shop.www, 'catalogue.html'));
      fs.writeFileSync(path.join(shop.dir, 'food.inp'), details);
      shop.cli('pages', '--details', 'food.inp', '-b', 'food', '-d', shop.www);
      const base = serve(shop);

      await withBrowser(`tax-${l.language}`, {}, async (page) => {
        // The catalogue's running total: gross prices, so only delivery is added.
        await page.goto(`${base}catalogue.html`);
        assert.equal(await page.locator('select[name="taxRate"]').count(), 0, 'no rate to choose');
        await typeQuantity(page, 'Blue mug', 2);
        await typeQuantity(page, 'Sticker', 3);
        assert.equal(await page.inputValue('input[name="total"]'), '28.57');
        assert.equal(await page.inputValue('input[name="subTotal"]'), '33.47');
        await submit(page, 'Add to shopping cart');
        assert.match(await bodyText(page), /Tax included|Enthaltene Steuer/);

        await page.goto(`${base}food_0.html`);
        await submit(page, 'Add');
        const cart = await bodyText(page);
        assert.match(cart, l.lines, cart);
        assert.match(cart, l.payable, cart);
        await page.screenshot({ path: path.join(screenshotDir, `tax-${l.language}-cart.png`), fullPage: true });

        await submit(page, l.prepare);
        const form = await bodyText(page);
        assert.match(form, l.payable, form);
        await page.locator('input[name="User_name"]').fill(shopper.name);
        await page.locator('input[name="User_email"]').fill(shopper.email);
        await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
        await submit(page, l.send);
      });

      const mails = mailsIn(shop.mails);
      assert.equal(mails.length, 2);
      const [owner, customer] = mails.map((m) => m.text.split('\n'));
      assert.ok(owner.includes('Payable \t$36.46'), mails[0].text);
      assert.ok(owner.includes('Tax incl\t$4.56\t(19% on $24.01)'), mails[0].text);
      assert.ok(owner.includes('Tax incl\t$0.20\t(7% on $2.79)'), mails[0].text);
      assert.ok(customer.includes(l.customerPayable), mails[1].text);
    } finally {
      stopServer(shop.runDir);
    }
  });
}

// The one-page catalogue from the product table, prices without tax: a 19 % and a 7 % product,
// each taxed at its own rate in the page's running total and in the cart, and each listed at
// its rate in the price list the cart script checks.
// 2 x 12.50 = 25.00 at 19 % -> 4.75; 3 x 4.90 = 14.70 at 7 % -> 1.029 -> 1.03; delivery 4.90:
// 25.00 + 4.75 + 14.70 + 1.03 + 4.90 = 50.38.
test('one-page catalogue from the table: each product taxed at its own rate', { timeout: 120000 }, async () => {
  const shop = layShop('tax-table');
  try {
    shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
    shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix', '--tax-per-product',
             '--check-prices');
    fs.writeFileSync(path.join(shop.dir, 'sheet.csv'),
                     'SKU,Name,Regular price,Tax\r\nM-1,Blue mug,12.50,19\r\nC-1,Coffee,4.90,7\r\n');
    assert.match(shop.cli('products', 'import', 'sheet.csv'), /column "Tax": tax rate/);
    shop.cli('catalogue', '--from-table', '-o', path.join(shop.www, 'catalogue.html'));
    const prices = fs.readFileSync(path.join(shop.www, 'catalog-prices.txt'), 'utf8');
    assert.match(prices, /^M-1\|Blue mug\|12\.50\|19\|/m, prices);
    assert.match(prices, /^C-1\|Coffee\|4\.90\|7\|/m, prices);
    const base = serve(shop);

    await withBrowser('tax-table', {}, async (page) => {
      await page.goto(`${base}catalogue.html`);
      assert.equal(await page.locator('select[name="taxRate"]').count(), 0, 'no rate to choose');
      await typeQuantity(page, 'Blue mug', 2);
      await typeQuantity(page, 'Coffee', 3);
      assert.equal(await page.inputValue('input[name="total"]'), '39.70');
      assert.equal(await page.inputValue('input[name="subTotal"]'), '50.38');
      await page.screenshot({ path: path.join(screenshotDir, 'tax-table-catalogue.png'), fullPage: true });
      await submit(page, 'Add to shopping cart');
      const cart = await bodyText(page);
      assert.doesNotMatch(cart, /not in our catalogue/, cart);
      assert.match(cart, /Sales Tax \(7%\) on net \$ 14\.70 \$ ?1\.03/, cart);
      assert.match(cart, /Sales Tax \(19%\) on net \$ 25\.00 \$ ?4\.75/, cart);
      assert.match(cart, /Total payable \$ ?50\.38/, cart);
      await page.screenshot({ path: path.join(screenshotDir, 'tax-table-cart.png'), fullPage: true });
    });
  } finally {
    stopServer(shop.runDir);
  }
});
