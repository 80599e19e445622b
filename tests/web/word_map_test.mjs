// The web page's word map in Debian's chromium, headless: the page loads
// without the map's code, the Map button draws the words of a typed line,
// a click on a word shows its neighbours, and the map closes back to the
// screen.
//
// Usage: node word_map_test.mjs SITE_FOLDER [SCREENSHOT.png]
// (SCREENSHOT.png receives the page with the map of a word's neighbours.)
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const site = path.resolve(process.argv[2] || 'build-web');
const screenshot = process.argv[3];

function serve(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
function check(condition, what, detail = '') {
  console.log((condition ? 'ok: ' : 'FAIL: ') + what + (!condition && detail ? '\n' + detail : ''));
  if (!condition) failures += 1;
}

async function waitForScreen(page, text) {
  try {
    await page.waitForFunction((t) => document.getElementById('screen-text').innerText.includes(t), text,
                               { timeout: 20000, polling: 50 });
    return true;
  } catch (error) {
    return false;
  }
}

// The words the map shows, in its order.
const mapWords = (page) => page.locator('#word-map g.node text').allTextContents();

async function main() {
  for (const file of ['index.html', 'kivo.js', 'kivo.wasm', 'word_map.js', 'viz.js']) {
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${site}/${file} is missing: run make web`);
  }
  const server = await serve(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kivo-map-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1200, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    const fetched = [];
    page.on('request', (request) => fetched.push(new URL(request.url()).pathname));

    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await waitForScreen(page, 'Press any key');
    await page.keyboard.press('Space');
    check(await waitForScreen(page, 'type #QUIT to EXIT'), 'the program starts');
    check(!fetched.some((name) => name.endsWith('word_map.js') || name.endsWith('viz.js')),
          'the first load fetches nothing of the map', fetched.join('\n'));

    await page.keyboard.type('the purple elephant dances slowly.', { delay: 5 });
    await page.keyboard.press('Enter');
    await page.keyboard.type('does the elephant sing?', { delay: 5 });
    await page.keyboard.press('Enter');
    check(await waitForScreen(page, 'KIVO:'), 'the lines get a reply');

    await page.getByRole('button', { name: 'Map of the words it knows' }).click();
    await page.locator('#word-map g.node').first().waitFor({ timeout: 60000 });
    const words = await mapWords(page);
    const expected = ['THE', 'PURPLE', 'ELEPHANT', 'DANCES', 'SLOWLY', 'DOES', 'THE', 'ELEPHANT', 'SING'];
    check(JSON.stringify(words) === JSON.stringify(expected), 'the map shows the statement and question words typed',
          JSON.stringify(words));
    check(await page.locator('#word-map g.edge').count() === 7, 'one arrow per link (4 + 3)');
    check(fetched.some((name) => name.endsWith('/viz.js')), 'the graph layout is loaded when the map opens');

    await page.locator('#word-map g.node', { hasText: 'DANCES' }).click();
    await page.waitForFunction(() => document.getElementById('word-map-shows').textContent.startsWith('Around DANCES'));
    const around = await mapWords(page);
    check(JSON.stringify(around) === JSON.stringify(['ELEPHANT', 'DANCES', 'SLOWLY']),
          'a click on a word shows the words one link away', JSON.stringify(around));
    if (screenshot) await page.screenshot({ path: screenshot });

    await page.getByRole('button', { name: 'Close' }).click();
    check(await page.locator('#word-map').isHidden(), 'Close hides the map');
    await page.keyboard.type('##');
    await page.keyboard.press('Enter');
    check(await waitForScreen(page, 'Words          : 5'), 'keys go to the program again after the map');
    check(errors.length === 0, 'no script errors', errors.join('\n'));
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures) {
    console.log(`word_map_test: ${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('word_map_test: all checks passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
