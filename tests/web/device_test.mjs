// The web edition on any device, in Debian's chromium: text that arrives
// without key presses (inserted text, a composition), a phone's screen and
// taps, the page's thread during a paced save and the "fast loading"
// setting, the end of the program and "Start again", the live region and
// the keyboard's way to the file controls.
//
// Usage: node device_test.mjs SITE_FOLDER
import path from 'node:path';
import {
  backFrom, check, downloadFile, launch, openProgram, pageErrors, runChecks, screenText, typeLine, waitForScreen,
} from './page_lib.mjs';

const site = path.resolve(process.argv[2] || 'build-web');

const focusedId = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// Text as an on-screen keyboard or dictation gives it: no key events.
async function insertText(page, text) {
  const session = await page.context().newCDPSession(page);
  await session.send('Input.insertText', { text });
  await session.detach();
}

async function checkInsertedText(page) {
  await page.locator('#keys').focus();
  await insertText(page, 'café olé');
  await page.keyboard.press('Enter');
  check(await waitForScreen(page, 'KIVO: CAFé OLé.'), 'inserted "café olé" arrives once, as typed keys',
        await screenText(page));
  // A composition (an input method) arrives at its end, once.
  const session = await page.context().newCDPSession(page);
  await session.send('Input.imeSetComposition', { text: 'grö', selectionStart: 3, selectionEnd: 3 });
  await session.send('Input.imeSetComposition', { text: 'größe', selectionStart: 5, selectionEnd: 5 });
  await session.send('Input.insertText', { text: 'größe' });
  await session.detach();
  await page.keyboard.press('Enter');
  check(await waitForScreen(page, 'KIVO: GRößE.', 5000), 'a composition arrives once, at its end', await screenText(page));
}

async function checkLiveRegionAndFocus(page) {
  await typeLine(page, 'hello there');
  await waitForScreen(page, 'KIVO: HELLO THERE.');
  const said = await page.locator('#announce p').allInnerTexts();
  check(said.filter((line) => line === 'KIVO: HELLO THERE.').length === 1,
        'the live region announces the reply once', JSON.stringify(said));
  check(await page.locator('#rows-window[aria-live]').count() === 0, 'the screen rows themselves are not announced');
  await page.locator('#keys').focus();
  await page.keyboard.press('Shift+Tab');
  check(await focusedId(page) === 'upload', 'Shift+Tab goes from the screen to the file controls at once');
  const ring = await page.evaluate(() => {
    document.getElementById('keys').focus();
    return getComputedStyle(document.getElementById('screen-box')).outlineStyle;
  });
  check(ring !== 'none', 'the focused screen shows a focus ring');
  await typeLine(page, '#COPY');
  await page.getByRole('button', { name: /^Download COMMENTS\.DAT / }).waitFor({ timeout: 10000 });
  await downloadFile(page, 'COMMENTS.DAT');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keys', null,
                             { timeout: 5000 }).catch(() => {});
  check(await focusedId(page) === 'keys', 'after a download the focus is back on the screen');
}

// 150 made-up words of letters only, each once.
function manyWords() {
  const words = [];
  for (let i = 0; words.length < 150; ++i) {
    words.push('qu' + String.fromCharCode(97 + (i % 26)) + String.fromCharCode(97 + Math.floor(i / 26) % 26) + 'z');
  }
  return words.join(' ') + '\r\n';
}

// The main thread's busy share while `work` runs: the browser's own count of
// the time its tasks took, over the time that passed.
async function busyShare(page, work) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const taskSeconds = async () => (await session.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const busyBefore = await taskSeconds(), started = Date.now();
  await work();
  const seconds = (Date.now() - started) / 1000;
  const busy = (await taskSeconds()) - busyBefore;
  await session.detach();
  return { seconds, share: busy / seconds };
}

async function saveAs(page, name) {
  await typeLine(page, '#SAVE');
  await waitForScreen(page, 'Filename');
  await page.keyboard.type(name);
  return busyShare(page, async () => {
    await page.keyboard.press('Enter');
    // Looked at seldom: the test's own looks take the page's thread too.
    await waitForScreen(page, backFrom('Filename'), 120000, 1000);
  });
}

async function checkPacing(page) {
  await page.locator('#fast-loading').check();   // the import is not what is measured
  await page.locator('#upload').setInputFiles({ name: 'many.txt', mimeType: 'text/plain', buffer: Buffer.from(manyWords()) });
  await page.getByRole('button', { name: /^Download MANY\.TXT / }).waitFor({ timeout: 10000 });
  await page.locator('#keys').focus();
  await typeLine(page, '#TEXT');
  await waitForScreen(page, 'Text File to Load');
  await typeLine(page, 'MANY.TXT');
  await waitForScreen(page, backFrom('Text File to Load'), 60000);
  await typeLine(page, '#CLS');
  await typeLine(page, '##');
  await waitForScreen(page, 'Question Words');
  const words = Number(((await screenText(page)).match(/Words\s+: (\d+)/) || [0, 0])[1]);
  check(words >= 120, `#TEXT of 150 made-up words gives at least 120 words (${words})`);
  await page.locator('#fast-loading').uncheck();
  await page.locator('#keys').focus();
  const paced = await saveAs(page, 'PACED');
  console.log(`paced save of ${words} words: ${paced.seconds.toFixed(1)} s, page's thread busy ${(paced.share * 100).toFixed(0)}%`);
  check(paced.seconds >= words * 0.02, 'the save is paced');
  check(paced.share < 0.3, 'during the paced save the page\'s thread is busy less than 30% of the time');
  await page.locator('#fast-loading').check();
  await page.locator('#keys').focus();
  const fast = await saveAs(page, 'FAST');
  console.log(`fast save: ${fast.seconds.toFixed(1)} s`);
  check(fast.seconds < paced.seconds / 3, '"fast loading" leaves the pacing out');
  await page.reload();
  check(await page.locator('#fast-loading').isChecked(), 'the setting is remembered');
  await page.locator('#fast-loading').uncheck();
}

async function checkEnd(page, url) {
  await typeLine(page, '#QUIT');
  check(await page.locator('#ended').waitFor({ timeout: 20000 }).then(() => true, () => false),
        'after #QUIT the page says the program has ended');
  const lastScreen = await screenText(page);
  await page.keyboard.type('ignored');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  check(await screenText(page) === lastScreen && lastScreen.trim() !== '',
        'the last screen stays and keys are ignored');
  await page.getByRole('button', { name: 'Start again' }).click();
  check(await waitForScreen(page, 'Press any key'), 'Start again shows the version page without a reload');
  await page.keyboard.press('Space');
  await waitForScreen(page, 'type #QUIT to EXIT');
  await typeLine(page, 'back again');
  check(await waitForScreen(page, 'KIVO: BACK AGAIN.'), 'and the program answers again');
  check(page.url() === url, 'no navigation happened');
}

async function checkPhone(chrome, url) {
  const page = await chrome.context.newPage();
  const errors = pageErrors(page);
  await page.goto(url);
  await waitForScreen(page, 'Press any key');
  const box = await page.locator('#screen').boundingBox();
  const width = await page.evaluate(() => document.documentElement.clientWidth);
  console.log(`phone: screen ${box.width.toFixed(0)}x${box.height.toFixed(0)} CSS pixels in ${width}`);
  check(box.width >= 0.9 * width, 'on a phone the screen fills at least 90% of the width');
  await page.tap('#screen-box');
  const focused = await page.evaluate(() => {
    const active = document.activeElement;
    return active && (active.isContentEditable || ['TEXTAREA', 'INPUT'].includes(active.tagName));
  });
  check(focused, 'a tap on the screen focuses an editable element (the on-screen keyboard opens)');
  check(await waitForScreen(page, 'type #QUIT to EXIT'), 'the tap passes the version page');
  await insertText(page, 'hello phone');
  await insertText(page, '\n');
  check(await waitForScreen(page, 'KIVO: HELLO PHONE.'), 'text inserted as an on-screen keyboard does gets its reply',
        await screenText(page));
  await checkKeyboardLeavesPrompt(page);
  check(errors.length === 0, 'no errors on the phone', errors.join('\n'));
  await page.close();
}

// The prompt row's box: the row of the text copy that holds the last prompt,
// at its share of the screen's height.
const promptRowBox = (page) => page.evaluate(() => {
  const rows = Array.from(document.querySelectorAll('#screen-text > div > div'));
  const row = rows.map((element) => element.textContent).findLastIndex((text) => text.includes('USER: ?'));
  const screen = document.getElementById('screen').getBoundingClientRect();
  const view = window.visualViewport;
  return {
    row, top: screen.top + screen.height * row / rows.length, bottom: screen.top + screen.height * (row + 1) / rows.length,
    viewTop: view.offsetTop, viewBottom: view.offsetTop + view.height,
  };
});

// An on-screen keyboard takes the lower part of the window; with the
// prompt on the screen's lowest rows, its row stays above the keyboard.
async function checkKeyboardLeavesPrompt(page) {
  for (let line = 1; line <= 12; ++line) {
    await insertText(page, `line ${line}\n`);
    await waitForScreen(page, new RegExp(`USER: \\? line ${line}\\s*\\n\\s*KIVO: `));
  }
  const full = page.viewportSize();
  await page.setViewportSize({ width: full.width, height: 200 });
  await page.waitForFunction(() => window.visualViewport.height <= 200, null, { timeout: 5000 }).catch(() => {});
  await page.waitForTimeout(300);
  const box = await promptRowBox(page);
  console.log(`phone with a keyboard: prompt row ${box.row} at ${box.top.toFixed(0)}-${box.bottom.toFixed(0)}, ` +
              `visible ${box.viewTop.toFixed(0)}-${box.viewBottom.toFixed(0)}`);
  check(box.row >= 20 && box.top >= box.viewTop && box.bottom <= box.viewBottom,
        'the on-screen keyboard does not cover the prompt row', JSON.stringify(box));
  check(await page.evaluate(() => document.activeElement.id) === 'keys', 'the typing element keeps the focus');
  await page.setViewportSize(full);
}

// Installable and offline: a manifest with icons, the browser asked to keep
// the files at the first save, and after one visit a reload with the server
// stopped starts the program.
async function checkOffline(url, server) {
  const chrome = await launch();
  try {
    const page = chrome.context.pages()[0] || await chrome.context.newPage();
    const errors = pageErrors(page);
    check(await openProgram(page, url), 'the program starts for the offline check');
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const data = await (await fetch(link.href)).json();
      const icons = await Promise.all(data.icons.map(async (icon) => {
        const response = await fetch(new URL(icon.src, link.href));
        const image = await createImageBitmap(await response.blob());
        return `${image.width}x${image.height}` === icon.sizes;
      }));
      return { display: data.display, name: data.name, icons };
    });
    check(manifest.display === 'standalone' && manifest.name === 'Kivotalk' && manifest.icons.length >= 2 &&
          manifest.icons.every(Boolean), 'a manifest (standalone) with icons of the sizes it names', JSON.stringify(manifest));
    await typeLine(page, 'keep this');
    await typeLine(page, '#SAVE');
    await waitForScreen(page, 'Filename');
    await typeLine(page, 'KEPT');
    await page.locator('#storage-note').filter({ hasText: /keeps|may remove/ }).waitFor({ timeout: 10000 })
      .catch(() => {});
    check((await page.locator('#storage-note').innerText()).length > 0,
          'the first save asks the browser to keep the files and says what it answered',
          await page.locator('#storage-note').innerText());
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 })
      .catch(() => {});
    server.close();
    server.closeAllConnections();
    await page.reload();
    check(await openProgram(page, url), 'a reload with the server stopped starts the program');
    check(await page.getByRole('button', { name: /^Download KEPT\.KV / }).isVisible(), 'with its folder');
    check(errors.length === 0, 'no errors offline', errors.join('\n'));
  } finally {
    await chrome.close();
  }
}

async function checkDevices(url, server) {
  let chrome = await launch();
  try {
    const page = chrome.context.pages()[0] || await chrome.context.newPage();
    const errors = pageErrors(page);
    check(await openProgram(page, url), 'the program starts');
    await checkInsertedText(page);
    await checkLiveRegionAndFocus(page);
    await checkPacing(page);
    check(await openProgram(page, url), 'the program starts after the reload');
    await checkEnd(page, url);
    check(errors.length === 0, 'no errors in the page', errors.join('\n'));
  } finally {
    await chrome.close();
  }
  // A Pixel 5: 393x851 CSS pixels at 2.75 device pixels each, touch.
  chrome = await launch({
    viewport: { width: 393, height: 851 }, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  });
  try {
    await checkPhone(chrome, url);
  } finally {
    await chrome.close();
  }
  await checkOffline(url, server);
}

runChecks(site, checkDevices).then(() => console.log('all device checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
