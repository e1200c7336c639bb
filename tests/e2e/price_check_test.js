'use strict';
// Prices shoppers cannot change, in headless Chromium: a one-page catalogue and a product
// page written by trolvane-cli with the price list beside them, and a cart script written to
// check prices, served by lighttpd on 127.0.0.1. An untampered session orders through to the
// mails; a price changed in the page, in the cart cookie or in the order post is refused.
//
//   node price_check_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node price_check_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems, mailsIn } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const vendor = 'sales@shop.example';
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
  'saveTaxMethodsAndCharges=VAT|10|Reduced|5|',
  'saveDeliveryMethodsAndCharges=Post|4.50|Courier|12|',
  'savePaymentMethods=Invoice me|',
  'pageRefresh=0',
];

// The shop, written once: the cart script checking prices, then the pages, which keep the
// price list beside them in the document root.
const shop = layShop('prices');
shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`,
         `cumulTextFile=${path.join(shop.dir, 'orders.txt')}`);
assert.match(shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix', '--check-prices'),
             /catalog-prices\.txt/);
fs.writeFileSync(path.join(shop.dir, 'products.txt'), 'A-100 12.50 Blue mug\nB-200 3.99 Green tea\n');
shop.cli('catalogue', '--products', path.join(shop.dir, 'products.txt'),
         '-o', path.join(shop.www, 'catalogue.html'), '--format', 'table');
fs.writeFileSync(path.join(shop.dir, 'teapot.inp'),
                 '>PRICE:30.00\n>NAME:Teapot\n>CATNO:D-500\n>PRDTTL:Teapot\n>TAX:20\n>DELIVERY:7.25\n}\n');
assert.match(shop.cli('pages', '--details', 'teapot.inp', '-b', 'teapot', '-d', shop.www),
             /Price list: .*catalog-prices\.txt/);
const base = serve(shop);
const cataloguePage = `${base}catalogue.html`;
const teapotPage = `${base}teapot_0.html`;

const refused = /Order not accepted/;

async function open(page, url) {
  const response = await page.goto(url);
  assert.equal(response.status(), 200, url);
}

// Two Blue mugs into the cart from the one-page catalogue.
async function addMugs(page) {
  await open(page, cataloguePage);
  const quantity = page.locator('input[onchange*="\'Blue mug\'"]');
  await quantity.fill('2');
  await quantity.press('Tab');
  await submit(page, 'Add to shopping cart');
}

async function basket(page) {
  const cookie = (await page.context().cookies()).find((c) => c.name === 'ShoppingBasket');
  return cookie ? cookie.value : '';
}

async function fillOrderForm(page) {
  await page.locator('input[name="User_name"]').fill('Jane Doe');
  await page.locator('input[name="User_email"]').fill('jane.doe@example.com');
  await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
}

function mailCount() {
  return mailsIn(shop.mails).length;
}

test.after(() => stopServer(shop.runDir));

test('untampered: products of both pages are ordered at their prices', { timeout: 60000 }, async () => {
  await withBrowser('untampered', {}, async (page) => {
    await addMugs(page);
    await open(page, teapotPage);
    await submit(page, 'Add');
    assert.deepEqual(await cartItems(page), [
      { qty: '2', price: '12.50', catNo: 'A-100', product: 'Blue mug' },
      { qty: '1', price: '30.00', catNo: 'D-500', product: 'Teapot' },
    ]);
    assert.match(await bodyText(page), /Sales Tax \(20%\) \$ 11\.00 Delivery \$ 7\.25 Total payable \$ 73\.25/);
    await submit(page, 'Prepare the order');
    await fillOrderForm(page);
    await submit(page, 'Send the order');
    assert.match(await bodyText(page), /Mail has been sent\./);
    const [toVendor] = mailsIn(shop.mails).map((m) => m.text);
    for (const line of ['2   $12.50   $25.00   A-100   Blue mug', '1   $30.00   $30.00   D-500   Teapot']) {
      assert.ok(toVendor.split('\n').includes(line), `the vendor's mail has "${line}":\n${toVendor}`);
    }
  });
});

test('a price changed in the page is refused, naming the product', { timeout: 60000 }, async () => {
  await withBrowser('tampered-page', {}, async (page) => {
    // The page's script has made the cart item; the shopper edits it before adding.
    await open(page, cataloguePage);
    const quantity = page.locator('input[onchange*="\'Blue mug\'"]');
    await quantity.fill('2');
    await quantity.press('Tab');
    await page.evaluate(() => {
      const field = document.getElementsByName('orderproducts')[0];
      field.value = field.value.replace(',12.50,', ',1.25,');
    });
    await submit(page, 'Add to shopping cart');
    const text = await bodyText(page);
    assert.match(text, refused);
    assert.match(text, /Blue mug is not in our catalogue at this price/);
    assert.equal(await basket(page), '', 'nothing went into the cart');
    await page.screenshot({ path: path.join(screenshotDir, 'prices-refused.png'), fullPage: true });

    // The product page's hidden cart item, edited.
    await open(page, teapotPage);
    await page.evaluate(() => {
      const field = document.getElementsByName('orderproducts')[0];
      field.value = field.value.replace(',30.00,', ',3.00,');
    });
    await submit(page, 'Add');
    assert.match(await bodyText(page), /Teapot is not in our catalogue at this price/);
    assert.equal(await basket(page), '');
  });
});

test('a price edited in the cart cookie is refused at the cart and the payment desk', { timeout: 60000 }, async () => {
  await withBrowser('tampered-cookie', {}, async (page) => {
    await addMugs(page);
    const cart = await basket(page);
    assert.match(cart, /,12\.50,Blue mug,A-100/);
    await page.context().addCookies([{ name: 'ShoppingBasket', value: cart.replace(',12.50,', ',0.50,'),
                                       url: base }]);
    for (const button of ['Show contents of cart', 'Payment Desk']) {
      await open(page, cataloguePage);
      await submit(page, button);
      assert.match(await bodyText(page), /Blue mug is not in our catalogue at this price/, button);
    }
    // The refusal page empties the cart.
    await submit(page, 'Empty the shopping cart');
    assert.match(await bodyText(page), /Your shopping cart is empty/);
    assert.equal(await basket(page), '');
  });
});

test('a tampered order post is refused and nothing is mailed', { timeout: 60000 }, async () => {
  await withBrowser('tampered-order', {}, async (page) => {
    const mailed = mailCount();
    await open(page, teapotPage);
    await submit(page, 'Add');
    await submit(page, 'Prepare the order');
    await fillOrderForm(page);
    // The order form's hidden delivery charge, lowered.
    await page.evaluate(() => { document.getElementsByName('delivery')[0].value = '0'; });
    await submit(page, 'Send the order');
    assert.match(await bodyText(page), /The tax rate or delivery charge sent is not one/);

    // The cart's price, lowered between the payment desk and the order.
    await open(page, teapotPage);
    await submit(page, 'Add');
    await submit(page, 'Prepare the order');
    await fillOrderForm(page);
    const cart = await basket(page);
    await page.context().addCookies([{ name: 'ShoppingBasket', value: cart.replace(',30.00,', ',3.00,'),
                                       url: base }]);
    await submit(page, 'Send the order');
    assert.match(await bodyText(page), /Teapot is not in our catalogue at this price/);
    assert.equal(mailCount(), mailed, 'no mail was sent');
  });
});
