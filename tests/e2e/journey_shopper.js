'use strict';
// The browser side of the owner's journey test: what a shopper and the owner do in Chromium.
//
//   node journey_shopper.js order CATALOGUE_URL SCREENSHOT_PREFIX NAME=QUANTITY...
//       orders from a one-page catalogue as Jane Doe; prints the acknowledgement's text
//   node journey_shopper.js admin ADMIN_PAGE_URL SCREENSHOT_PREFIX
//       signs in to the sales administration with the password on standard input and
//       displays the orders; prints the page's text
const fs = require('node:fs');
const { chromium } = require('playwright-core');

const [what, address, screenshots, ...rest] = process.argv.slice(2);
const launchArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const submit = (page, button) =>
  Promise.all([page.waitForNavigation({ waitUntil: 'load' }), button.click()]);

async function order(page) {
  await page.goto(address);
  for (const line of rest) {
    const [product, quantity] = line.split('=');
    const box = page.locator(`input[onchange*="'${product}'"]`);
    await box.fill(quantity);
    await box.press('Tab');
  }
  await page.screenshot({ path: `${screenshots}-catalogue.png` });
  await submit(page, page.getByRole('button', { name: 'Add to shopping cart', exact: true }));
  await submit(page, page.getByRole('button', { name: 'Prepare the order', exact: true }));
  await page.locator('input[name="User_name"]').fill('Jane Doe');
  await page.locator('input[name="User_email"]').fill('jane@example.com');
  await page.locator('input[name="PayMethod"][value="Invoice me"]').check();
  await page.screenshot({ path: `${screenshots}-order-form.png` });
  await submit(page, page.getByRole('button', { name: 'Send the order', exact: true }));
  await page.screenshot({ path: `${screenshots}-acknowledgement.png` });
}

async function admin(page) {
  const password = fs.readFileSync(0, 'utf8').trim();
  await page.goto(address);
  await page.locator('input[name="owner_password"]').nth(1).fill(password);
  await submit(page, page.getByRole('button', { name: 'Display' }).nth(1));
  await page.screenshot({ path: `${screenshots}-orders.png` });
}

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.TROLVANE_CHROMIUM || '/usr/bin/chromium', headless: true, args: launchArgs,
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await (what === 'order' ? order : admin)(page);
    process.stdout.write((await page.innerText('body')).replace(/\s+/g, ' '));
  } finally {
    await browser.close();
  }
})().catch((error) => {
  process.stderr.write(`${error.stack}\n`);
  process.exit(1);
});
