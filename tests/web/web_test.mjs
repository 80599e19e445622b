// The web edition in a real browser: Debian's chromium, headless, driven by
// playwright-core with real key presses, against build-web/ served from
// 127.0.0.1. Checks the version page and a key, a typed line and its reply,
// the line editor's keys and the beep, a paste longer than the key queue,
// #SAVE / reload / #LOAD, #COPY across visits, #TEXT of an uploaded file, a
// download, and a screenshot against unifont's glyphs and the palette.
//
// Usage: node web_test.mjs SITE_FOLDER [SCREENSHOT.png]
// (SCREENSHOT.png receives the screen after a short conversation.)
// Prints the load time and the size of kivo.wasm.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  backFrom, check, downloadFile, launch, openProgram, pageErrors, runChecks, screenText, typeLine, waitForScreen,
} from './page_lib.mjs';

const site = path.resolve(process.argv[2] || 'build-web');
const screenshotCopy = process.argv[3];
const here = path.dirname(fileURLToPath(import.meta.url));
const windowTestLib = path.join(here, '..', 'window_test_lib.sh');

// Compares cells of a screenshot with unifont's glyphs through the window
// test's checker (ROW COLUMN CODEPOINT FOREGROUND BACKGROUND [mark] lines).
function checkCells(shot, box, scale, cells) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kivo-web-cells-'));
  fs.copyFileSync(shot, path.join(work, 'shot.png'));
  try {
    execFileSync('bash', ['-c', 'source "$1"; check_cells', 'check', windowTestLib], {
      input: cells,
      env: { ...process.env, work, SCALE: String(scale), OFFSET_X: String(box.x), OFFSET_Y: String(box.y) },
      encoding: 'utf8',
    });
    return '';
  } catch (error) {
    return (error.stdout || '') + (error.stderr || '');
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

async function checkPage(url) {
  const chrome = await launch();
  const { context, downloads } = chrome;
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = pageErrors(page);

    // --- the version page, a key, a typed line and its reply -------------
    const started = Date.now();
    check(await openProgram(page, url), 'the version page, then the greeting after a key');
    const loadMs = await page.evaluate(() => KivoPage.firstFrameMs);
    console.log(`load: first frame ${loadMs.toFixed(0)} ms after navigation (greeting shown after ${Date.now() - started} ms)`);
    console.log(`size: kivo.wasm ${fs.statSync(path.join(site, 'kivo.wasm')).size} bytes, ` +
                `kivo.js ${fs.statSync(path.join(site, 'kivo.js')).size} bytes`);

    await typeLine(page, 'hello there');
    check(await waitForScreen(page, 'KIVO: HELLO THERE.'), 'hello there gets KIVO: HELLO THERE.', await screenText(page));
    check(await page.waitForFunction(() => document.querySelector('#announce[aria-live="polite"]').innerText
      .includes('KIVO: HELLO THERE.'), null, { timeout: 5000 }).then(() => true, () => false),
          'the reply is announced in the polite live region');

    // --- the line editor's keys and the beep ------------------------------
    const beepsBefore = await page.evaluate(() => KivoPage.beeps);
    await page.keyboard.type('abcd');
    for (const key of ['ArrowLeft', 'ArrowLeft', 'Backspace']) await page.keyboard.press(key);
    await page.keyboard.type('X');
    await page.keyboard.press('Home');
    await page.keyboard.type('Y');
    await page.keyboard.press('End');
    await page.keyboard.type('Z');
    await page.keyboard.press('Delete');    // at the end of the line: a beep
    await page.keyboard.press('Enter');
    check(await waitForScreen(page, 'KIVO: YAXCDZ.'), 'arrows, Backspace, Home, End edit the line', await screenText(page));
    check(await page.evaluate(() => KivoPage.beeps) === beepsBefore + 1, 'Delete at the end of the line beeps once');
    await page.keyboard.type('junk');
    await page.keyboard.press('Escape');
    await typeLine(page, 'fine');
    check(await waitForScreen(page, 'USER: ? fine\n'), 'Escape empties the line', await screenText(page));

    // --- a paste longer than the key queue arrives whole -------------------
    const pasted = 'the quick brown fox jumps over the lazy dog again and again';
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text + '\r\n');
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }, pasted);
    check(await waitForScreen(page, 'USER: ? ' + pasted), 'a pasted line of ' + pasted.length + ' keys arrives without loss',
          await screenText(page));
    await waitForScreen(page, 'KIVO: THE');
    if (screenshotCopy) await page.locator('#screen').screenshot({ path: screenshotCopy });

    // --- #COPY, #SAVE, a reload, #LOAD --------------------------------------
    await typeLine(page, '#COPY');
    await typeLine(page, '#SAVE');
    await waitForScreen(page, 'Filename');
    await typeLine(page, 'BRAIN');
    const saved = await waitForScreen(page, backFrom('Filename'));
    check(saved && !(await screenText(page)).includes('error'), '#SAVE BRAIN returns to the conversation',
          await screenText(page));
    // The save reports success only after the folder is in IndexedDB, so an
    // immediate reload finds the file.
    await page.reload();
    check(await openProgram(page, url), 'the program starts again after a reload');
    await typeLine(page, '##');
    check(await waitForScreen(page, 'Words          : 0'), 'a new visit starts with no words');
    await typeLine(page, '#LOAD');
    await waitForScreen(page, 'Filename');
    await typeLine(page, 'BRAIN');
    await waitForScreen(page, backFrom('Filename'));
    await typeLine(page, '##');
    check(await waitForScreen(page, /Words\s+: [1-9]/), '#LOAD BRAIN brings the words back (##)',
          await screenText(page));
    await typeLine(page, 'hello');
    check(await waitForScreen(page, 'KIVO: HELLO'), 'the loaded words answer');
    await typeLine(page, '#COPY');
    await page.waitForTimeout(1000);   // COMMENTS.DAT reaches IndexedDB shortly after the command
    await page.reload();
    check(await openProgram(page, url), 'a third visit');
    const comments = (await downloadFile(page, 'COMMENTS.DAT')).toString('latin1');
    check(comments.split('\r\n').length === 3, 'COMMENTS.DAT grows across visits (two lines)', JSON.stringify(comments));
    const brain = await downloadFile(page, 'BRAIN.KV');
    check(brain.toString('latin1').includes('"HELLO"'), 'BRAIN.KV downloads with its words', brain.toString('latin1'));

    // --- #TEXT of an uploaded file ----------------------------------------
    await page.locator('#upload').setInputFiles({
      name: 'story.txt', mimeType: 'text/plain', buffer: Buffer.from('apples, pears and plums\r\n'),
    });
    await page.getByRole('button', { name: /^Download STORY\.TXT / }).waitFor({ timeout: 10000 });
    await page.locator('#screen-box').click();   // back to the screen, as a person would
    await typeLine(page, '#TEXT');
    await waitForScreen(page, 'Text File to Load');
    await typeLine(page, 'STORY.TXT');
    await waitForScreen(page, backFrom('Text File to Load'));
    await typeLine(page, '##');
    check(await waitForScreen(page, 'Words          : 4'), '#TEXT of the uploaded STORY.TXT learns its four words',
          await screenText(page));

    // --- the speed of #TEXT in the page: printed, not checked -------------
    // 10 MB of one paragraph over and over, so that the tables stay small
    // and the saves that follow stay short (the native comparison on
    // varied texts is scripts/import_speed.sh).
    const paragraph = 'The program learns every word of a line, which words begin and end ' +
      'sentences, and which word follows which. Does it answer questions? It does, ' +
      'with a sentence of its own, made by a random walk over what it has learned!\r\n';
    const bigText = Buffer.from(paragraph.repeat(Math.ceil(10e6 / paragraph.length))).subarray(0, 10e6);
    await page.locator('#upload').setInputFiles({ name: 'big.txt', mimeType: 'text/plain', buffer: bigText });
    await page.getByRole('button', { name: /^Download BIG\.TXT / }).waitFor({ timeout: 60000 });
    await page.locator('#screen-box').click();   // the screen's keys take the click
    await typeLine(page, '#CLS');
    // The import's own time: from its "Loading..." notice to the prompt
    // after it, as the page's performance timeline holds them.
    const timedImport = async () => {
      await typeLine(page, '#TEXT');
      await waitForScreen(page, 'Text File to Load');
      await page.evaluate(() => performance.clearMarks());
      await typeLine(page, 'BIG.TXT');
      return page.waitForFunction(() => {
        const notice = performance.getEntriesByName('kivo:notice')[0];
        const prompt = performance.getEntriesByName('kivo:prompt')[0];
        return notice && prompt && prompt.startTime > notice.startTime && (prompt.startTime - notice.startTime) / 1000;
      }, null, { timeout: 120000, polling: 50 }).then((handle) => handle.jsonValue()).catch(() => NaN);
    };
    const importStart = Date.now();
    const ownSeconds = await timedImport();
    await typeLine(page, '##');
    const imported = await waitForScreen(page, /Question Words : [1-9]/, 120000);
    const importSeconds = (Date.now() - importStart) / 1000;
    check(imported, '#TEXT of a 10 MB text learns its words and question words', await screenText(page));
    // The first import also waits for the browser to compile the program's
    // busiest code fully; the same text again shows the page's own pace.
    const againSeconds = await timedImport();
    const megabytesPerSecond = (seconds) => `${(bigText.length / 1e6 / seconds).toFixed(1)} MB/s (${seconds.toFixed(3)} s)`;
    console.log(`#TEXT in the page: ${(bigText.length / 1e6 / importSeconds).toFixed(1)} MB/s ` +
                `(10 MB in ${importSeconds.toFixed(2)} s, wall time, with the keys around it); ` +
                `the import alone ${megabytesPerSecond(ownSeconds)}, the same text again ${megabytesPerSecond(againSeconds)}`);

    // --- a save that the browser refuses to store is not reported saved ----
    await page.evaluate(() => {
      window.keptPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await typeLine(page, '#SAVE');
    await waitForScreen(page, 'Filename');
    await typeLine(page, 'FULL');
    check(await waitForScreen(page, 'Device I/O error'), 'a save that IndexedDB refuses reports a device error',
          await screenText(page));
    await page.evaluate(() => { IDBObjectStore.prototype.put = window.keptPut; });
    await page.keyboard.press('Space');
    await waitForScreen(page, 'USER: ?');

    // --- the screenshot: glyphs and palette, scaled by a whole number -------
    await typeLine(page, '#CLS');
    // A key that gives a character outside ASCII, as a keyboard layout with
    // it sends: a keydown whose key is that character (playwright's own
    // keyboard knows only the US layout).
    await page.keyboard.type('h');
    const browser = await context.newCDPSession(page);
    await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'é', text: 'é' });
    await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'é' });
    await waitForScreen(page, 'USER: ? hé');
    await page.waitForTimeout(300);
    const box = await page.locator('#screen').boundingBox();
    const scale = box.width / 640;
    check(Number.isInteger(scale) && scale >= 2 && box.height === 400 * scale,
          `the screen is scaled by a whole number to fit (${box.width}x${box.height})`);
    const shot = path.join(downloads, 'screen.png');
    await page.screenshot({ path: shot });
    // Frame corner and line in bright white on blue, the title, the prompt,
    // the typed text with the insertion mark after it in the user's colour.
    const cells = [
      '1 1 2554 FFFFFF 0000AA', '1 2 2550 FFFFFF 0000AA', '1 80 2557 FFFFFF 0000AA', '2 1 2551 FFFFFF 0000AA',
      '2 34 004B FFFFFF 0000AA', '4 2 0055 AAAAAA 0000AA', '4 10 0068 AAAAAA 0000AA', '4 11 00E9 AAAAAA 0000AA',
      '4 12 0020 AAAAAA 0000AA mark', '25 80 255D FFFFFF 0000AA',
    ].join('\n') + '\n';
    const report = checkCells(shot, { x: Math.round(box.x), y: Math.round(box.y) }, scale, cells);
    check(report === '', 'the screenshot shows unifont glyphs in the palette colours, sharp', report);

    // --- screen readers hear each new line once, also once the window scrolls
    await page.keyboard.press('Escape');
    for (let n = 1; n <= 12; ++n) {
      await typeLine(page, `line number ${n}`);
      await waitForScreen(page, `USER: ? line number ${n}`);
    }
    const logged = await page.locator('#announce').innerText();
    const once = [...Array(12).keys()].every((n) => logged.split('\n').filter((l) => l === `USER: line number ${n + 1}`).length === 1);
    const replies = logged.split('\n').filter((l) => l.startsWith('KIVO: ')).length;
    const rowsLive = await page.locator('#rows-window').getAttribute('aria-live');
    check(once && replies >= 12 && rowsLive === null,
          'each new line and reply is announced once by the live log, not by the screen rows', logged);

    // --- the end: #QUIT after a typed line; keys and a paste that come
    // later are ignored, and nothing touches the ended program's memory ----
    await page.keyboard.press('Escape');
    await typeLine(page, 'one more line');
    await waitForScreen(page, 'USER: ? one more line');
    await typeLine(page, '#quit');
    const ended = await page.waitForFunction(() => KivoPage.ended, null, { timeout: 20000 }).then(() => true, () => false);
    check(ended && await page.evaluate(() => KivoPage.exitStatus) === 0, '#QUIT ends the program with status 0');
    await page.keyboard.type('late keys', { delay: 5 });
    await page.keyboard.press('Enter');
    await page.evaluate(() => document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: new DataTransfer() })));
    await page.waitForTimeout(500);

    check(errors.length === 0, 'no errors in the page', errors.join('\n'));
  } finally {
    await chrome.close();
  }
}

runChecks(site, checkPage).then(() => console.log('all web checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
