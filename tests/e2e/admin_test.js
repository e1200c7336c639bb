'use strict';
// The owner's side of a shop in headless Chromium: a cart script that records orders and
// the administration page and script, all written by trolvane-cli and served by lighttpd.
// A shopper orders; the owner lists the orders, changes the status (the shopper is mailed),
// archives the order and edits the stock list; a form of another site changes nothing, and
// signing out ends the session.
//
//   node admin_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const [cli, sourceDir, workDir, screenshotDir] = process.argv.slice(2);
if (!cli || !sourceDir || !workDir || !screenshotDir) {
  throw new Error('usage: node admin_test.js TROLVANE_CLI SOURCE_DIR WORK_DIR SCREENSHOT_DIR');
}
const { layShop, serve, stopServer, withBrowser, submit, bodyText, mailsIn } =
  require('./shop')({ cli, sourceDir, workDir });
fs.mkdirSync(screenshotDir, { recursive: true });

const vendor = 'sales@shop.example';
const shopper = { name: 'Jane Doe', email: 'jane.doe@example.org' };
const password = 'Tea-pot 42';
const settings = [
  `OrderEmail=${vendor}`,
  'QueryEmail=enquiries@shop.example',
  'Owner_name=Trolvane Teas',
  'cgiFileName=/shop.cgi',
  'AdminCGIfile=/salesadm.cgi',
  'PerlProgram=/usr/bin/perl',
  'currencySymbol=$',
  'savePaymentMethods=Invoice me|',
  'pageRefresh=0',
];

const clickAndWait = (page, locator) =>
  Promise.all([page.waitForNavigation({ waitUntil: 'load' }), locator.click()]);

test('an order placed by a shopper is listed, changed, archived; the stock list is edited',
     { timeout: 150000 }, async () => {
  const shop = layShop('admin');
  try {
    shop.cli('settings', 'set', ...settings, `UnixMailProgram=${shop.mailer}`);
    shop.cli('cart', '-o', path.join(shop.www, 'shop.cgi'), '--server', 'unix', '--record-orders');
    const pageFile = path.join(shop.www, 'teas.html');
    fs.writeFileSync(pageFile, '<HTML>\n<BODY>\n<H1>Trolvane Teas</H1>\n</BODY>\n</HTML>\n');
    shop.cli('insert-cart', '--page', pageFile, '-o', pageFile, '--line', '4',
             '--name', 'Blue mug', '--price', '12.50', '--catno', 'A-100', '--qty', '2');
    fs.writeFileSync(path.join(shop.dir, 'password'), `${password}\n`);
    shop.cli('admin', '-o', path.join(shop.www, 'salesadm.cgi'), '--page-dir', shop.www,
             '--password-file', path.join(shop.dir, 'password'));
    fs.chmodSync(path.join(shop.www, 'salesadm.cgi'), 0o755);
    const base = serve(shop);
    const shot = (page, what) => page.screenshot({ path: path.join(screenshotDir, `admin-${what}.png`),
                                                   fullPage: true });

    let orderNo;
    await withBrowser('admin-shopper', {}, async (page) => {
      await page.goto(`${base}teas.html`);
      await submit(page, 'Add');
      await submit(page, 'Prepare the order');
      await page.locator('input[name="User_name"]').fill(shopper.name);
      await page.locator('input[name="User_email"]').fill(shopper.email);
      await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
      await submit(page, 'Send the order');
      orderNo = (await bodyText(page)).match(/Please make a note of this order number: (jane\.doe\d{9,}-[0-9a-f]{16})/)?.[1];
      assert.ok(orderNo, await bodyText(page));
    });
    const ordersDir = path.join(shop.dir, 'trolvane-orders');  // beside the document root
    const record = fs.readFileSync(path.join(ordersDir, orderNo), 'latin1');
    assert.match(record, new RegExp(`^${orderNo}\\|Jane Doe\\|${shopper.email}\\|[^|]*\\|` +
                                    'Order received\\. Clearance waiting\\.\\|2 Blue mug;\\|\\n$'));

    await withBrowser('admin-owner', {}, async (page) => {
      const adminPage = `${base}salesadm.html`;
      const listOrders = async () => {
        await page.goto(adminPage);
        await page.locator('input[name="owner_password"]').nth(1).fill(password);
        await clickAndWait(page, page.getByRole('button', { name: 'Display' }).nth(1));
      };

      // A wrong password shows nothing, and leads back to the sign-in page.
      await page.goto(adminPage);
      await page.locator('input[name="owner_password"]').nth(1).fill('wrong');
      const [refusal] = await clickAndWait(page, page.getByRole('button', { name: 'Display' }).nth(1));
      assert.match(await bodyText(page), /Authorization error! - Incorrect Password - Try again!!/);
      assert.ok(!(await bodyText(page)).includes(orderNo));
      const headers = await refusal.allHeaders();
      assert.equal(headers['content-type'], 'text/html; charset=windows-1252');
      assert.equal(headers['cache-control'], 'no-store');
      assert.equal(headers['x-frame-options'], 'DENY');
      assert.equal(headers['content-security-policy'], "frame-ancestors 'none'");
      await clickAndWait(page, page.getByRole('link', { name: 'Back to the sign-in page' }));
      assert.equal(page.url(), adminPage);

      // All orders: the shopper's, with its products.
      await listOrders();
      let text = await bodyText(page);
      assert.match(text, /Order status report/);
      assert.ok(text.includes(`Order: ${orderNo}`), text);
      assert.ok(text.includes('2 Blue mug'), text);
      await shot(page, 'orders');

      // Change the status on two lines and tell the shopper.
      await clickAndWait(page, page.getByRole('button', { name: 'Change' }));
      assert.ok((await bodyText(page)).includes(`Changing the order status for ${orderNo}`));
      await page.locator('textarea[name="order_status"]').fill('Paid.\nShipped today.');
      await page.locator('input[name="sendMail"]').check();
      await page.locator('textarea[name="changeOrdStatusMsg"]').fill('Thank you!');
      await clickAndWait(page, page.getByRole('button', { name: 'Record' }));
      text = await bodyText(page);
      assert.ok(text.includes(`Changed status report for ${orderNo}`), text);
      assert.ok(text.includes(`Notified ${shopper.email} of the updated status.`), text);
      assert.match(fs.readFileSync(path.join(ordersDir, orderNo), 'latin1'),
                   /\|Paid\.;Shipped today\.\|2 Blue mug;\n$/);
      const notice = mailsIn(shop.mails).at(-1);
      assert.deepEqual(notice.args, ['-oi', '-f', 'enquiries@shop.example', shopper.email]);
      assert.match(notice.text, /^MIME-Version: 1\.0$/m);
      assert.match(notice.text, /^Content-Type: text\/plain; charset=windows-1252$/m);
      assert.match(notice.text, new RegExp(`^To: ${shopper.email}$`, 'm'));
      assert.match(notice.text, new RegExp(`^Subject: Your order no\\. ${orderNo}$`, 'm'));
      assert.match(notice.text, /Status = Paid\.\s+Shipped today\./);
      assert.match(notice.text, /Thank you!/);

      // Archive it: it leaves the list and joins the archive file.
      await listOrders();
      await clickAndWait(page, page.getByRole('button', { name: 'Archive' }));
      assert.ok((await bodyText(page)).includes(`Archived and deleted ${orderNo}`));
      assert.ok(!fs.existsSync(path.join(ordersDir, orderNo)));
      assert.match(fs.readFileSync(path.join(ordersDir, 'orders.txt'), 'latin1'),
                   new RegExp(`^${orderNo}\\|Jane Doe\\|`));
      await listOrders();
      assert.ok(!(await bodyText(page)).includes(orderNo));

      // The stock list: a new catalogue number comes in "In Stock", then goes out of stock.
      const stockTake = async () => {
        await page.goto(adminPage);
        await page.locator('input[name="owner_password"]').nth(2).fill(password);
        await clickAndWait(page, page.getByRole('button', { name: 'Display' }).nth(2));
        assert.match(await bodyText(page), /Stock Situation/);
      };
      await stockTake();
      await page.locator('input[name^="catNo"]').first().fill('A-100');
      await clickAndWait(page, page.getByRole('button', { name: 'Update' }));
      assert.match(await bodyText(page), /The stock situation has been updated as shown below\./);
      await stockTake();
      assert.equal(await page.locator('input[name="catNo1"]').first().inputValue(), 'A-100');
      await page.locator('select[name="stock1"]').selectOption({ label: 'Out of Stock' });
      await clickAndWait(page, page.getByRole('button', { name: 'Update' }));
      await shot(page, 'stock');
      assert.equal(fs.readFileSync(path.join(ordersDir, 'supply.txt'), 'latin1'),
                   'A-100|<Font Color=Red><B>Out of Stock</B></Font>|\n');

      // The same form posted from a page of another site (another host name for the same
      // server) carries the session but is refused; the stock list stays.
      const token = await page.locator('input[name="session"]').first().inputValue();
      const postFrom = async (origin, fields) => {
        await page.goto(`${origin}salesadm.html`);
        await Promise.all([
          page.waitForNavigation({ waitUntil: 'load' }),
          page.evaluate(({ action, fields }) => {
            const form = document.createElement('form');
            form.method = 'post';
            form.action = action;
            for (const [name, value] of fields) {
              const input = document.createElement('input');
              input.type = 'hidden';
              input.name = name;
              input.value = value;
              form.appendChild(input);
            }
            document.body.appendChild(form);
            form.submit();
          }, { action: `${base}salesadm.cgi`, fields }),
        ]);
        return bodyText(page);
      };
      const foreign = base.replace('127.0.0.1', 'localhost');
      const alter = [['sc_action', 'stock_take_alter'], ['catNo1', 'A-100'],
                     ['stock1', '<Font Color_Green><B>In Stock</B></Font>'],
                     ...[1, 2, 3, 4, 5, 6].map((k) => [`catNo${k}`, '']), ['session', token]];
      assert.match(await postFrom(foreign, alter), /This request came from a page of another site\./);
      assert.equal(fs.readFileSync(path.join(ordersDir, 'supply.txt'), 'latin1'),
                   'A-100|<Font Color=Red><B>Out of Stock</B></Font>|\n');

      // Signing out ends the session: the token opens nothing any more.
      await stockTake();
      const current = await page.locator('input[name="session"]').first().inputValue();
      await clickAndWait(page, page.getByRole('button', { name: 'Sign out' }));
      assert.match(await bodyText(page), /You have signed out/);
      assert.match(await postFrom(base, [['sc_action', 'pending_orders'], ['session', current]]),
                   /Your session has ended/);
    });
  } finally {
    stopServer(shop.runDir);
  }
});
