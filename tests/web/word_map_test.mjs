// The web page's word map in Debian's chromium, headless: the page loads
// without the map's code, the Map button draws the words of a typed line,
// a click on a word shows its neighbours, and the map closes back to the
// screen.
//
// Usage: node word_map_test.mjs SITE_FOLDER [SCREENSHOT.png]
// (SCREENSHOT.png receives the page with the map of a word's neighbours.)
import fs from 'node:fs';
import path from 'node:path';
import { check, launch, openProgram, pageErrors, runChecks, typeLine, waitForScreen } from './page_lib.mjs';

const site = path.resolve(process.argv[2] || 'build-web');
const screenshot = process.argv[3];

// The words the map shows, in its order.
const mapWords = (page) => page.locator('#word-map g.node text').allTextContents();

async function checkWordMap(url) {
  for (const file of ['word_map.js', 'viz.js']) {
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${site}/${file} is missing: run make web`);
  }
  const browser = await launch({ viewport: { width: 1200, height: 900 } });
  try {
    const page = browser.context.pages()[0] || await browser.context.newPage();
    const errors = pageErrors(page);
    const fetched = [];
    page.on('request', (request) => fetched.push(new URL(request.url()).pathname));

    check(await openProgram(page, url), 'the program starts');
    check(!fetched.some((name) => name.endsWith('word_map.js') || name.endsWith('viz.js')),
          'the first load fetches nothing of the map', fetched.join('\n'));

    await typeLine(page, 'the purple elephant dances slowly.');
    await typeLine(page, 'does the elephant sing?');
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
    await typeLine(page, '##');
    check(await waitForScreen(page, 'Words          : 5'), 'keys go to the program again after the map');
    check(errors.length === 0, 'no script errors', errors.join('\n'));
  } finally {
    await browser.close();
  }
}

runChecks(site, checkWordMap).then(() => console.log('word_map_test: all checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
