'use strict';
// The pages of the current style in headless Chromium, on a phone's screen and a desktop's: a
// one-page catalogue, product pages with their index, and the cart page, order form and
// acknowledgement of a cart script, all written by trolvane-cli with `--style current` and
// served by lighttpd on 127.0.0.1. No sideways scrolling, every control at least 44 x 44 px,
// the running total in view while the list scrolls and equal to what the cart asks, and no
// serious or critical finding of axe-core.
//
//   node page_style_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { AxeBuilder } = require('@axe-core/playwright');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node page_style_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const settings = [
  'OrderEmail=sales@shop.example',
  'QueryEmail=info@shop.example',
  'Owner_name=Trolvane Teas',
  'catalogTitle=Trolvane Teas',
  'cgiFileName=/shop.cgi',
  'currencySymbol=$',
  'calcTax=1',
  'showDelivery=1',
  'saveTaxMethodsAndCharges=No tax|0|VAT|10|',
  'saveDeliveryMethodsAndCharges=Collect|0|Post|4.50|',
  'pageRefresh=0',
];

// Enough products that the list runs past a phone's screen.
const productFile = Array.from({ length: 12 }, (_, n) =>
  `T-${100 + n} ${n + 1}.25 Tea with a rather long name number ${n + 1}`).join('\n') + '\n';

const details = '>MAINTTL:Our teas\n>MAINIMG:teas.gif\n>MAINTXT:Teas\n>TTLIMG:title.gif\n' +
  '>TTLSTR:Trolvane Teas\n' + ['Blue mug', 'Green tea'].map((name, n) =>
    `>PRICE:${n + 3}.50\n>NAME:${name}\n>CATNO:P-${n}\n>SMLIMG:small${n}.gif\n` +
    `>PRDIMG:big${n}.gif\n>PRDTTL:${name}\n>PRDSTL:Sub ${n}\n>PRDTXT:About ${name}.\n}\n`).join('');

const screens = [
  { name: 'phone', width: 375, height: 812 },
  { name: 'desktop', width: 1280, height: 800 },
];
const pages = ['catalogue.html', 'teas.html', 'teas_0.html', 'salesadm.html'];

// The controls a shopper taps that are smaller than 44 x 44 px, described.
async function smallControls(page) {
  return page.$$eval('input:not([type=hidden]), select, textarea, button, a[href]', (controls) =>
    controls.map((c) => ({ c, box: c.getBoundingClientRect() }))
      .filter(({ box }) => box.width > 0 && (box.width < 43.5 || box.height < 43.5))
      .map(({ c, box }) => `${c.outerHTML.slice(0, 80)} is ${box.width} x ${box.height}`));
}

// A page fits the screen, loads the stylesheet, has no control too small to tap and nothing
// axe-core finds serious; its screenshot goes to the test's output folder.
async function expectFitAndAccessible(page, screen, where, shot) {
  assert.ok(await page.evaluate(() => document.styleSheets.length === 1
    && document.styleSheets[0].cssRules.length > 0), `${where}: the stylesheet is loaded`);
  const { scrollWidth, clientWidth } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
  }));
  assert.ok(scrollWidth <= clientWidth, `${where}: ${scrollWidth} px wide in ${clientWidth} px`);
  assert.deepEqual(await smallControls(page), [], `${where}: every control is 44 x 44 px or more`);
  await page.screenshot({ path: path.join(screenshotDir, `style-${screen.name}-${shot}.png`),
                          fullPage: true });
  const findings = (await new AxeBuilder({ page }).analyze()).violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(findings, [], `${where}: axe-core finds nothing serious`);
}

test('the current style fits a phone and a desktop and passes axe-core', { timeout: 180000 }, async () => {
  const shop = layShop('style');
  try {
    shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
    fs.writeFileSync(path.join(shop.dir, 'products.txt'), productFile);
    fs.writeFileSync(path.join(shop.dir, 'teas.inp'), details);
    shop.cli('catalogue', '--style', 'current', '--products', path.join(shop.dir, 'products.txt'),
             '-o', path.join(shop.www, 'catalogue.html'));
    shop.cli('pages', '--style', 'current', '--details', 'teas.inp', '-b', 'teas', '-d', shop.www);
    assert.ok(fs.existsSync(path.join(shop.www, 'trolvane-shop.css')), 'the stylesheet is beside the pages');
    shop.cli('cart', '--style', 'current', '--server', 'unix', '-o', path.join(shop.www, 'shop.cgi'));
    fs.writeFileSync(path.join(shop.dir, 'password'), 'open sesame\n');
    shop.cli('admin', '--style', 'current', '--server', 'unix', '--password-file', 'password',
             '--page-dir', shop.www, '-o', path.join(shop.www, 'salesadm.cgi'));
    const base = serve(shop);

    for (const screen of screens) {
      await withBrowser(`style-${screen.name}`, { viewport: { width: screen.width, height: screen.height } },
                        async (page) => {
        for (const name of pages) {
          const where = `${name} on the ${screen.name}`;
          const response = await page.goto(base + name);
          assert.equal(response.status(), 200, where);
          await expectFitAndAccessible(page, screen, where, name);
        }

        // The running total stays in view while the shopper is still at the top of the list.
        await page.goto(base + 'catalogue.html');
        const quantity = page.getByLabel('Quantity of Tea with a rather long name number 1', { exact: true });
        await quantity.fill('2');
        await quantity.press('Tab');
        const total = page.getByLabel('Total value ($)');
        assert.equal(await total.inputValue(), '2.50');
        const box = await total.boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= screen.height,
                  `the total is in view on the ${screen.name} (at ${box.y})`);

        // The cart script's own pages, with a tax and a delivery charge on the order.
        await page.getByLabel('Tax rate(%)').selectOption({ label: 'VAT (10%)' });
        await page.getByLabel('Delivery method').selectOption({ label: 'Post ($4.50)' });
        const running = await page.getByLabel('Sub total ($)').inputValue();
        await submit(page, 'Add to shopping cart');
        assert.equal(await page.getAttribute('html', 'lang'), 'en');
        assert.equal(await page.getByLabel('Qty Tea with a rather long name number 1').inputValue(), '2');
        const payable = (await bodyText(page)).match(/Total payable \$ ?([0-9.]+)/);
        assert.ok(payable, 'the cart page shows the total payable');
        assert.equal(payable[1], running, 'the running total is what the cart asks');
        await expectFitAndAccessible(page, screen, `the cart page on the ${screen.name}`, 'cart');

        await submit(page, 'Prepare the order');
        await expectFitAndAccessible(page, screen, `the order form on the ${screen.name}`, 'order-form');
        await page.getByLabel('Name', { exact: true }).fill('Ada Shopper');
        await page.getByLabel('*Email Address').fill('ada@example.org');
        await page.getByLabel('Invoice me').check();
        await submit(page, 'Send the order');
        assert.match(await bodyText(page), /Please make a note of this order number/);
        await expectFitAndAccessible(page, screen, `the acknowledgement on the ${screen.name}`,
                                     'acknowledgement');

        // A page of the administration script: the stock list, reached from the administration page.
        await page.goto(base + 'salesadm.html');
        await page.getByLabel('Password').nth(2).fill('open sesame');
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                           page.getByRole('button', { name: 'Display' }).nth(2).click()]);
        assert.match(await bodyText(page), /Stock Situation/);
        await expectFitAndAccessible(page, screen, `the stock list on the ${screen.name}`, 'stock');
      });
    }
  } finally {
    stopServer(shop.runDir);
  }
});
