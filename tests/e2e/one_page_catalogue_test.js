'use strict';
// A shopper's session on a one-page catalogue in headless Chromium: the page and the
// cart script are written by trolvane-cli into a fresh document root and served by
// lighttpd on 127.0.0.1, with a capture program standing in for the mail program.
//
//   node one_page_catalogue_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR
//
// Needs /usr/bin/chromium (or TROLVANE_CHROMIUM), lighttpd (LIGHTTPD or on the PATH)
// and playwright-core in tests/e2e/node_modules; scripts/install-deps.sh installs all
// three. A missing one fails the run: it is never skipped.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node one_page_catalogue_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems, mailsIn } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

// --- The shop ---------------------------------------------------------------------------

const vendor = 'sales@shop.example';
const shopper = { name: 'Jane Doe', email: 'jane.doe@example.com' };

// Four products with prices of every size: two digits before the point, one, none, and
// a price below ten cents.
const productFile = [
  'A-100 12.50 Blue mug',
  'B-200 3.99 Green tea',
  'C-300 0.35 Tea bag',
  'D-400 0.05 Sticker',
].join('\n') + '\n';

const settings = [
  `OrderEmail=${vendor}`,
  'QueryEmail=info@shop.example',
  'Owner_name=Trolvane Teas',
  'catalogTitle=Trolvane Teas',
  'cgiFileName=/shop.cgi',
  'PerlProgram=/usr/bin/perl',
  'currencySymbol=$',
  'calcTax=1',
  'showDelivery=1',
  'saveTaxMethodsAndCharges=No tax|0|VAT|10|Later|-1|',
  'saveDeliveryMethodsAndCharges=Collect|0|Post|4.50|Courier|12|',
  'savePaymentMethods=Credit card via E_mail|Invoice me|',
  'saveCardTypes=VISA|',
  'pageRefresh=0',
];

// Writes the shop into WORK_DIR/NAME (settings, mail program, cart script, catalogue
// page), serves it while `body` runs with its places and base URL, and stops serving.
async function withShop(name, format, body, language = 'English') {
  const shop = openShop(name, format, language);
  try {
    await body(shop);
  } finally {
    stopServer(shop.runDir);
  }
}

function openShop(name, format, language) {
  const shop = layShop(name);
  shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`,
           `cumulTextFile=${path.join(shop.dir, 'orders.txt')}`);
  fs.writeFileSync(path.join(shop.dir, 'products.txt'), productFile);
  shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix', '--language', language);
  shop.cli('catalogue', '--products', path.join(shop.dir, 'products.txt'),
           '-o', path.join(shop.www, 'catalogue.html'), '--format', format);
  shop.base = serve(shop);
  shop.catalogue = `${shop.base}catalogue.html`;
  return shop;
}

// --- Pages --------------------------------------------------------------------------------

async function typeQuantity(page, field, quantity) {
  await field.fill(String(quantity));
  await field.press('Tab');  // the field's onChange fires when it loses the focus
}

// The rows of the order form's "Items to be ordered" table, as "qty price total catNo product".
async function orderFormRows(page) {
  const rows = await page.locator('table').first().locator('tr').allInnerTexts();
  return rows.map((row) => row.replace(/\s+/g, ' ').trim()).filter((row) => /^\d/.test(row));
}

// --- Listing formats --------------------------------------------------------------------

// Each step changes one thing on the page and gives the "total" and "subTotal" the
// page's script shows after it: prices as typed, the tax rate and the delivery charge
// as decimal numbers (the sub total is what the cart charges), a negative entry
// ("Later") as 0.
const formats = [
  {
    name: 'separate items in a table',
    format: 'table',
    steps: [
      { qty: ['Blue mug', 3], total: '37.50', subTotal: '37.50' },
      { qty: ['Green tea', 2], total: '45.48', subTotal: '45.48' },
      { qty: ['Sticker', 4], total: '45.68', subTotal: '45.68' },
      { qty: ['Tea bag', 7], total: '48.13', subTotal: '48.13' },
      { tax: 'VAT (10%)', total: '48.13', subTotal: '52.94' },
      { delivery: 'Post ($4.50)', total: '48.13', subTotal: '57.44' },
      { tax: 'Later', total: '48.13', subTotal: '52.63' },
      { delivery: 'Courier ($12)', total: '48.13', subTotal: '60.13' },
      // A quantity of 0 empties the entry but keeps its place for when it comes back.
      { qty: ['Green tea', 0], total: '40.15', subTotal: '52.15' },
      { qty: ['Green tea', 2], total: '48.13', subTotal: '60.13' },
      { tax: 'VAT (10%)', total: '48.13', subTotal: '64.94' },
      { delivery: 'Post ($4.50)', total: '48.13', subTotal: '57.44' },
    ],
    cart: ['Blue mug', 'Green tea', 'Sticker', 'Tea bag'],
  },
  {
    name: 'dropdown list',
    format: 'dropdown',
    // Choosing a product adds it with the quantity in the box; a new quantity then
    // changes the product chosen.
    steps: [
      { choose: 'Green tea', total: '3.99', subTotal: '3.99' },
      { listQty: 2, total: '7.98', subTotal: '7.98' },
      { choose: 'Blue mug', total: '32.98', subTotal: '32.98' },
      { listQty: 3, total: '45.48', subTotal: '45.48' },
      { choose: 'Sticker', total: '45.63', subTotal: '45.63' },
      { listQty: 4, total: '45.68', subTotal: '45.68' },
      { choose: 'Tea bag', total: '47.08', subTotal: '47.08' },
      { listQty: 7, total: '48.13', subTotal: '48.13' },
      { tax: 'VAT (10%)', total: '48.13', subTotal: '52.94' },
      { delivery: 'Post ($4.50)', total: '48.13', subTotal: '57.44' },
    ],
    cart: ['Green tea', 'Blue mug', 'Sticker', 'Tea bag'],
  },
];

const catalogue = {
  'Blue mug': { qty: '3', price: '12.50', catNo: 'A-100', value: '37.50' },
  'Green tea': { qty: '2', price: '3.99', catNo: 'B-200', value: '7.98' },
  'Tea bag': { qty: '7', price: '0.35', catNo: 'C-300', value: '2.45' },
  'Sticker': { qty: '4', price: '0.05', catNo: 'D-400', value: '0.20' },
};
const cartItem = (product) => ({ qty: catalogue[product].qty, price: catalogue[product].price,
                                 catNo: catalogue[product].catNo, product });
const orderLine = (product) => {
  const { qty, price, catNo, value } = catalogue[product];
  return `${qty}   $${price}   $${value}   ${catNo}   ${product}`;
};

async function takeStep(page, step) {
  if (step.qty) {
    const [product, quantity] = step.qty;
    await typeQuantity(page, page.locator(`input[onchange*="'${product}'"]`), quantity);
  } else if (step.choose) {
    await page.locator('select[name^="DDL"]').selectOption({ label: step.choose });
  } else if (step.listQty !== undefined) {
    await typeQuantity(page, page.locator('input[name^="DDQ"]'), step.listQty);
  } else if (step.tax) {
    await page.locator('select[name="taxRate"]').selectOption({ label: step.tax });
  } else if (step.delivery) {
    await page.locator('select[name="delivery"]').selectOption({ label: step.delivery });
  }
}

for (const listing of formats) {
  test(`${listing.name}: running totals, cart, payment desk and order with mails`, { timeout: 90000 }, async () => {
    await withShop(listing.format, listing.format, (shop) => withBrowser(listing.format, {}, async (page) => {
      const shot = (what) => page.screenshot({ path: path.join(screenshotDir, `${listing.format}-${what}.png`),
                                               fullPage: true });

      // The catalogue page keeps its running totals.
      await page.goto(shop.catalogue);
      for (const [n, step] of listing.steps.entries()) {
        await takeStep(page, step);
        assert.deepEqual(
          { total: await page.inputValue('input[name="total"]'),
            subTotal: await page.inputValue('input[name="subTotal"]') },
          { total: step.total, subTotal: step.subTotal }, `after step ${n + 1}: ${JSON.stringify(step)}`);
      }
      assert.equal(await page.inputValue('textarea[name="displayProducts"]'),
                   listing.cart.map((p) => `${p} - ${catalogue[p].qty} x ${catalogue[p].price}\n`).join(''));
      await shot('catalogue');

      // "Add to shopping cart" shows the cart with the same items, tax and delivery.
      await submit(page, 'Add to shopping cart');
      assert.deepEqual(await cartItems(page), listing.cart.map(cartItem));
      let text = await bodyText(page);
      assert.match(text, /Contents of your shopping cart/);
      assert.match(text, /Grand Total \$ 48\.13/);
      assert.match(text, /Total price \$ 48\.13 Sales Tax \(10%\) \$ 4\.81 Delivery \$ 4\.50 Total payable \$ 57\.44/);
      await shot('cart');

      // A quantity of 0 removes the item; tax and delivery stay as chosen.
      const teaBag = listing.cart.indexOf('Tea bag') + 1;
      await page.locator(`input[name="qty${teaBag}"]`).fill('0');
      await submit(page, 'Update the display');
      const left = listing.cart.filter((p) => p !== 'Tea bag');
      assert.deepEqual(await cartItems(page), left.map(cartItem));
      text = await bodyText(page);
      assert.match(text, /Total price \$ 45\.68 Sales Tax \(10%\) \$ 4\.57 Delivery \$ 4\.50 Total payable \$ 54\.75/);

      // The page's sub total is what the cart charges.
      assert.equal(listing.steps.at(-1).subTotal, '57.44');

      // Back on the catalogue (the cart's link), the tax and delivery chosen on the page
      // go with "Show contents of cart" and with "Payment Desk".
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                         page.getByRole('link', { name: 'Return to Catalog' }).click()]);
      assert.equal(page.url(), shop.catalogue);
      await takeStep(page, { tax: 'VAT (10%)' });
      await takeStep(page, { delivery: 'Post ($4.50)' });
      const charged = /Total price \$ ?45\.68 Sales Tax \(10%\) \$ ?4\.57 Delivery \$ ?4\.50 Total payable \$ ?54\.75/;
      await submit(page, 'Show contents of cart');
      assert.deepEqual(await cartItems(page), left.map(cartItem));
      assert.match(await bodyText(page), charged);
      await page.goBack({ waitUntil: 'load' });
      await submit(page, 'Payment Desk');
      assert.match(await bodyText(page), /Order Form/);
      const itemRows = left.map((p) => {
        const { qty, price, catNo, value } = catalogue[p];
        return `${qty} ${price} ${value} ${catNo} ${p}`;
      });
      assert.deepEqual(await orderFormRows(page), itemRows);
      assert.match(await bodyText(page), charged);
      assert.equal(await page.getByRole('link', { name: 'Return to Catalog' }).getAttribute('href'),
                   shop.catalogue);

      await page.locator('input[name="User_name"]').fill(shopper.name);
      await page.locator('input[name="User_email"]').fill(shopper.email);
      await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
      await submit(page, 'Send the order');
      text = await bodyText(page);
      assert.match(text, /Acknowledgement Dear Jane Doe,/);
      assert.match(text, /Mail has been sent\./);
      const orderNo = text.match(/Please make a note of this order number: (jane\.doe\d{9,})/)?.[1];
      assert.ok(orderNo, `an order number on the acknowledgement page: ${text}`);
      assert.equal(await page.getByRole('link', { name: 'Continue Shopping' }).getAttribute('href'), shop.catalogue);

      // One mail to the vendor, then one to the customer, both with the items and totals.
      const mails = mailsIn(shop.mails);
      assert.deepEqual(mails.map((m) => m.args), [['-oi', '-f', vendor, vendor], ['-oi', '-f', vendor, shopper.email]], 'mail recipients (the stand-in is a sendmail)');
      const [toVendor, toCustomer] = mails.map((m) => m.text);
      assert.match(toVendor, new RegExp(`^From: =\\?UTF-8\\?B\\?SmFuZSBEb2U=\\?= <${shopper.email}>\\n`)); // "Jane Doe", encoded
      assert.match(toVendor, new RegExp(`^To: ${vendor}$`, 'm'));
      assert.match(toVendor, new RegExp(`^Order Number\\t=\\t${orderNo}$`, 'm'));
      assert.match(toCustomer, new RegExp(`^To: ${shopper.email}$`, 'm'));
      assert.match(toCustomer, /^Hi Jane Doe,$/m);
      assert.match(toCustomer, new RegExp(`^Order Number   =   ${orderNo}$`, 'm'));
      for (const mail of [toVendor, toCustomer]) {
        const lines = mail.split('\n');
        const ordered = lines.filter((line) => /^\d+   \$/.test(line));
        assert.deepEqual(ordered.sort(), left.map(orderLine).sort(), 'the order lines');
      }
      for (const line of ['Total   \t$45.68', 'Tax     \t$4.57', 'Delivery\t$4.50', 'Payable \t$54.75']) {
        assert.ok(toVendor.split('\n').includes(line), `vendor mail has "${line}":\n${toVendor}`);
      }
      for (const line of ['Total Price    \t=\t45.68', 'Tax on purchase\t=\t4.57',
                          'Delivery Charge\t=\t4.50', 'Total Payable  \t=\t54.75']) {
        assert.ok(toCustomer.split('\n').includes(line), `customer mail has "${line}":\n${toCustomer}`);
      }
    }));
  });
}

// --- Without JavaScript -------------------------------------------------------------------

// With no script running, the page posts its fields as they stand and the cart script
// reads the products by position: the pairs of quantity and hidden field of separate
// items, or the one product chosen in a list with its quantity.
const withoutScript = [
  {
    format: 'table',
    steps: [{ qty: ['Blue mug', 3] }, { qty: ['Sticker', 4] }],
    cart: ['Blue mug', 'Sticker'],
    charges: { total: '37.70', tax: '3.77', payable: '45.97' },
  },
  {
    format: 'dropdown',
    steps: [{ choose: 'Green tea' }, { listQty: 2 }],
    cart: ['Green tea'],
    charges: { total: '7.98', tax: '0.80', payable: '13.28' },
  },
];

for (const listing of withoutScript) {
  const name = `${listing.format}-nojs`;
  test(`${listing.format} page without JavaScript reaches the cart by position`, { timeout: 60000 }, async () => {
    await withShop(name, listing.format, (shop) => withBrowser(name, { javaScriptEnabled: false }, async (page) => {
      await page.goto(shop.catalogue);
      for (const step of [...listing.steps, { tax: 'VAT (10%)' }, { delivery: 'Post ($4.50)' }]) {
        await takeStep(page, step);
      }
      assert.equal(await page.inputValue('input[name="total"]'), '0', 'no script updated the total');
      await page.screenshot({ path: path.join(screenshotDir, `${name}-catalogue.png`), fullPage: true });

      // The tax and delivery chosen on the page reach the cart, the order form and both mails.
      const { total, tax, payable } = listing.charges;
      const summary = (gap) => `Total price $${gap}${total} Sales Tax (10%) $${gap}${tax} ` +
                               `Delivery $${gap}4.50 Total payable $${gap}${payable}`;
      await submit(page, 'Add to shopping cart');
      assert.deepEqual(await cartItems(page), listing.cart.map(cartItem));
      assert.ok((await bodyText(page)).includes(summary(' ')), await bodyText(page));
      await page.screenshot({ path: path.join(screenshotDir, `${name}-cart.png`), fullPage: true });

      await submit(page, 'Prepare the order');
      assert.ok((await bodyText(page)).includes(summary('')), await bodyText(page));
      await page.locator('input[name="User_name"]').fill(shopper.name);
      await page.locator('input[name="User_email"]').fill(shopper.email);
      await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
      await submit(page, 'Send the order');
      assert.match(await bodyText(page), /Mail has been sent\./);
      const [toVendor, toCustomer] = mailsIn(shop.mails).map((m) => m.text);
      for (const line of [`Tax     \t$${tax}`, 'Delivery\t$4.50', `Payable \t$${payable}`]) {
        assert.ok(toVendor.split('\n').includes(line), `vendor mail has "${line}":\n${toVendor}`);
      }
      for (const line of [`Tax on purchase\t=\t${tax}`, 'Delivery Charge\t=\t4.50',
                          `Total Payable  \t=\t${payable}`]) {
        assert.ok(toCustomer.split('\n').includes(line), `customer mail has "${line}":\n${toCustomer}`);
      }
    }));
  });
}

// --- The translated cart scripts ------------------------------------------------------------

// A session through to the acknowledgement with the German and the Spanish script: the pages
// name their character set, so the letters beyond ASCII show as written; the customer's mail
// is in the language, the vendor's in English.
const translated = [
  { language: 'German', prepare: 'Bestellen', send: 'Bestellung senden',
    acknowledgement: 'Auftragsbestätigung', mail: 'Danke für Ihre Bestellung.' },
  { language: 'Spanish', prepare: 'Prepare la orden', send: 'Send the order',
    acknowledgement: 'Confirmación', mail: 'Para su control esta reproducida a continuación.' },
];

for (const t of translated) {
  test(`a ${t.language} cart script from the cart to the mails`, { timeout: 60000 }, async () => {
    const name = `table-${t.language}`;
    await withShop(name, 'table', (shop) => withBrowser(name, {}, async (page) => {
      await page.goto(shop.catalogue);
      await takeStep(page, { qty: ['Blue mug', 3] });
      await submit(page, 'Add to shopping cart');
      assert.equal(await page.evaluate(() => document.characterSet), 'windows-1252');
      assert.deepEqual(await cartItems(page), [cartItem('Blue mug')]);
      await submit(page, t.prepare);
      await page.locator('input[name="User_name"]').fill(shopper.name);
      await page.locator('input[name="User_email"]').fill(shopper.email);
      await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
      await submit(page, t.send);
      const text = await bodyText(page);
      assert.ok(text.includes(t.acknowledgement), text);
      assert.ok(!text.includes('\uFFFD'), 'no replacement characters');
      const [toVendor, toCustomer] = mailsIn(shop.mails).map((m) => m.text);
      assert.match(toVendor, /^Order Number\t=\t/m);
      assert.ok(toCustomer.includes(t.mail), toCustomer);
      assert.ok(toCustomer.includes(orderLine('Blue mug')), toCustomer);
    }), t.language);
  });
}
