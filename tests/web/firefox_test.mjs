// The web edition's main paths in a second engine: Debian's firefox-esr,
// headless, driven by puppeteer-core over WebDriver BiDi (no browser is
// downloaded). Checks the version page and a key, a typed line and its
// reply, keys that give characters outside ASCII, #SAVE / reload / #LOAD,
// a file saved in one tab loaded in another, and #QUIT with no page error.
//
// Usage: node firefox_test.mjs SITE_FOLDER
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { backFrom, check, runChecks, typeLine } from './page_lib.mjs';

const site = path.resolve(process.argv[2] || 'build-web');
const kWait = 30000;   // generous: the machine may be loaded

// Firefox with a fresh profile (puppeteer makes one in a temporary folder)
// and a scratch HOME, so that a run as root without a display works and
// leaves nothing behind; the returned close() removes both.
async function launchFirefox() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'kivo-firefox-home-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    timeout: 120000,
    protocolTimeout: 120000,
    defaultViewport: { width: 1400, height: 1100 },
    env: { ...process.env, HOME: home, MOZ_HEADLESS: '1' },
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

const screenText = (page) => page.$eval('#screen-text', (element) => element.innerText);

// Waits until the text copy of the screen holds `wanted` (a text, or a
// regular expression to match); false after the timeout.
async function waitForScreen(page, wanted, timeout = kWait) {
  const regex = wanted instanceof RegExp ? { source: wanted.source, flags: wanted.flags } : null;
  const text = regex ? '' : wanted;
  return page.waitForFunction((text, regex) => {
    const shown = document.getElementById('screen-text').innerText;
    return regex ? new RegExp(regex.source, regex.flags).test(shown) : shown.includes(text);
  }, { timeout, polling: 100 }, text, regex).then(() => true, () => false);
}

// Passes the version page with a key. (Only one navigation at a time: a
// second one would cut the first one's download of kivo.wasm short.)
async function passVersionPage(page) {
  const versionShown = await waitForScreen(page, 'Press any key');
  await page.keyboard.press(' ');
  return versionShown && await waitForScreen(page, 'type #QUIT to EXIT');
}

async function openProgram(page, url) {
  await page.goto(url);
  return passVersionPage(page);
}

async function fileCommand(page, command, prompt, name) {
  await typeLine(page, command);
  await waitForScreen(page, prompt);
  await typeLine(page, name);
  return waitForScreen(page, backFrom(prompt));
}

// The number of words the program knows (##), on a cleared screen.
async function wordCount(page) {
  await typeLine(page, '#CLS');
  await page.waitForFunction(() => {
    const shown = document.getElementById('screen-text').innerText;
    return shown.split('USER:').length === 2 && !/KIVO:|Words/.test(shown);
  }, { timeout: kWait, polling: 100 });
  await typeLine(page, '##');
  await waitForScreen(page, /Question Words\s+: \d+/);
  return Number((await screenText(page)).match(/Words\s+: (\d+)/)[1]);
}

function pageErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  return errors;
}

// A typed line, inserted text, #SAVE, a reload and #LOAD, in one tab.
async function checkOneTab(browser, url) {
  const page = await browser.newPage();
  const errors = pageErrors(page);
  check(await openProgram(page, url), 'the version page, then the greeting after a key');
  await typeLine(page, 'hello there');
  check(await waitForScreen(page, 'KIVO: HELLO THERE.'), 'hello there gets KIVO: HELLO THERE.', await screenText(page));

  // WebDriver BiDi has no way to insert text without key events: puppeteer
  // falls back to the editing command, which in Firefox fires no
  // beforeinput (the event an on-screen keyboard's text comes with). So
  // "é" comes as a key that gives it, as from a keyboard layout that has it.
  await typeLine(page, 'café olé');
  check(await waitForScreen(page, 'KIVO: CAFé OLé.'), 'keys that give "café olé" arrive as typed', await screenText(page));

  const saved = await wordCount(page);
  check(await fileCommand(page, '#SAVE', 'Filename', 'BRAIN') && !(await screenText(page)).includes('error'),
        '#SAVE BRAIN returns to the conversation', await screenText(page));
  await page.reload();
  check(await passVersionPage(page), 'the program starts again after a reload');
  check(await wordCount(page) === 0, 'a new visit starts with no words');
  await fileCommand(page, '#LOAD', 'Filename', 'BRAIN');
  const loaded = await wordCount(page);
  check(saved > 0 && loaded === saved, `#LOAD BRAIN brings the ${saved} words back (${loaded})`, await screenText(page));
  check(errors.length === 0, 'no page errors', errors.join('\n'));
  await page.close();
}

// A file saved in one tab loads in the other.
async function checkTwoTabs(browser, url) {
  const first = await browser.newPage();
  const second = await browser.newPage();
  const errors = pageErrors(first).concat(pageErrors(second));
  check(await first.bringToFront().then(() => openProgram(first, url)) &&
        await second.bringToFront().then(() => openProgram(second, url)), 'two tabs start');
  await first.bringToFront();   // keys go to the tab in front, as for a person
  await typeLine(first, 'apples and pears grow here');
  await waitForScreen(first, 'KIVO: ');
  const saved = await wordCount(first);
  await fileCommand(first, '#SAVE', 'Filename', 'ALPHA');
  await second.bringToFront();
  await fileCommand(second, '#LOAD', 'Filename', 'ALPHA');
  const loaded = !(await screenText(second)).includes('not found') && await wordCount(second);
  check(saved > 0 && loaded === saved, `the other tab loads ALPHA.KV saved in the first (${saved} words, ${loaded})`,
        await screenText(second));
  check(errors.length === 0, 'no errors in either tab', errors.join('\n'));
  await first.close();
  await second.close();
}

// #QUIT shows the end of the program, and keys no longer reach it.
async function checkEnd(browser, url) {
  const page = await browser.newPage();
  const errors = pageErrors(page);
  check(await openProgram(page, url), 'a tab for #QUIT');
  await typeLine(page, '#QUIT');
  const ended = await page.waitForSelector('#ended', { visible: true, timeout: kWait }).then(() => true, () => false);
  check(ended, 'after #QUIT the page says the program has ended');
  const lastScreen = await screenText(page);
  await typeLine(page, 'ignored');
  await new Promise((resolve) => setTimeout(resolve, 500));
  check(await screenText(page) === lastScreen && lastScreen.trim() !== '', 'the last screen stays and keys are ignored');
  check(errors.length === 0, 'no page errors at the end', errors.join('\n'));
  await page.close();
}

await runChecks(site, async (url) => {
  const firefox = await launchFirefox();
  try {
    console.log(`browser: ${await firefox.browser.version()}`);
    await checkOneTab(firefox.browser, url);
    await checkTwoTabs(firefox.browser, url);
    await checkEnd(firefox.browser, url);
  } finally {
    await firefox.close();
  }
});
