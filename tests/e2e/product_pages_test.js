'use strict';
// A shopper on the product pages in headless Chromium: a page for each product and their
// index, in the built-in layout and in the owner's own page, written by trolvane-cli with
// the cart script beside them and served by lighttpd on 127.0.0.1.
//
//   node product_pages_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node product_pages_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, cartItems } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const settings = [
  'OrderEmail=sales@shop.example',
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

// Three products: the first with its own tax rate and delivery charge, the second with its
// own delivery charge only, the third with neither (the first general ones apply).
const products = [
  { name: 'Blue mug', price: '12.50', catNo: 'A-100', keys: '>TAX:20\n>DELIVERY:4.50\n',
    charges: 'Total price $ 12.50 Sales Tax (20%) $ 2.50 Delivery $ 4.50 Total payable $ 19.50' },
  { name: 'Green tea', price: '3.99', catNo: 'B-200', keys: '>DELIVERY:7.25\n',
    charges: 'Total price $ 3.99 Sales Tax (10%) $ 0.40 Delivery $ 7.25 Total payable $ 11.64' },
  { name: 'Tea bag', price: '0.50', catNo: 'C-300', keys: '',
    charges: 'Total price $ 0.50 Sales Tax (10%) $ 0.05 Delivery $ 2.00 Total payable $ 2.55' },
];

const details = '>MAINTTL:Our teas\n>MAINIMG:teas.gif\n>MAINTXT:Teas\n>TTLIMG:title.gif\n' +
  '>TTLSTR:Trolvane Teas\n' + products.map((p, n) =>
    `>PRICE:${p.price}\n>NAME:${p.name}\n>CATNO:${p.catNo}\n>SMLIMG:small${n}.gif\n` +
    `>PRDIMG:big${n}.gif\n>PRDTTL:${p.name}\n>PRDSTL:Sub ${n}\n>PRDTXT:About ${p.name}.\n${p.keys}}\n`).join('');

const ownPage = '<HTML>\n<HEAD><TITLE>Trolvane Teas</TITLE></HEAD>\n<BODY>\n' +
  '<H1>Trolvane Teas, our own page</H1>\n<P><A HREF="/">Home</A></P>\n</BODY>\n</HTML>\n';

const layouts = [
  { name: 'built-in', base: 'shop', folder: '', flags: [] },
  { name: 'own template', base: 'own', folder: 'own', flags: ['--template', 'own.html', '--insert-line', '5'] },
];

async function goto(page, url) {
  const response = await page.goto(url);
  assert.equal(response.status(), 200, url);
}

for (const layout of layouts) {
  test(`${layout.name}: the index reaches every product page, Add puts the product with its tax and delivery in the cart`,
       { timeout: 120000 }, async () => {
    const shop = layShop(layout.base);
    try {
      shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
      shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix');
      fs.writeFileSync(path.join(shop.dir, 'teas.inp'), details);
      fs.writeFileSync(path.join(shop.dir, 'own.html'), ownPage);
      const folder = path.join(shop.www, layout.folder);
      fs.mkdirSync(folder, { recursive: true });
      shop.cli('pages', '--details', 'teas.inp', '-b', layout.base, '-d', folder, ...layout.flags);
      const base = serve(shop);
      const index = `${base}${layout.folder ? `${layout.folder}/` : ''}${layout.base}.html`;

      await withBrowser(layout.base, {}, async (page) => {
        const shot = (what) => page.screenshot({ path: path.join(screenshotDir, `${layout.base}-${what}.png`),
                                                 fullPage: true });
        // Every row of the index leads to its product's page.
        await goto(page, index);
        if (layout.folder) assert.match(await bodyText(page), /Trolvane Teas, our own page/);
        await shot('index');
        const links = page.locator('a[href^="' + layout.base + '_"]');
        assert.equal(await links.count(), products.length);
        for (const [n, product] of products.entries()) {
          await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), links.nth(n).click()]);
          assert.ok(page.url().endsWith(`${layout.base}_${n}.html`), page.url());
          assert.match(await bodyText(page), new RegExp(`${product.name} Sub ${n} About ${product.name}\\.`));
          await page.goBack({ waitUntil: 'load' });
        }

        // The button images are there beside the pages.
        await goto(page, index.replace(/[^/]*$/, `${layout.base}_0.html`));
        for (const image of ['addtobag.gif', 'showcart.gif']) {
          const width = await page.evaluate(async (src) => {
            const img = new Image();
            img.src = src;
            await img.decode();
            return img.naturalWidth;
          }, image);
          assert.equal(width, 32, image);
        }
        await shot('product');

        // Add puts the one product into a fresh cart, charged its own tax and delivery.
        for (const [n, product] of products.entries()) {
          await page.context().clearCookies();
          await goto(page, index.replace(/[^/]*$/, `${layout.base}_${n}.html`));
          await submit(page, 'Add');
          assert.deepEqual(await cartItems(page),
                           [{ qty: '1', price: product.price, catNo: product.catNo, product: product.name }]);
          assert.ok((await bodyText(page)).includes(product.charges), await bodyText(page));
          if (n === 0) await shot('cart');
        }

        // Display shows the cart as it stands.
        await goto(page, index.replace(/[^/]*$/, `${layout.base}_0.html`));
        await submit(page, 'Display');
        assert.match(await bodyText(page), /Contents of your shopping cart/);
        assert.deepEqual((await cartItems(page)).map((item) => item.product), ['Tea bag']);
      });
    } finally {
      stopServer(shop.runDir);
    }
  });
}
