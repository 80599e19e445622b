// The web edition's folder in Debian's chromium: two tabs that share the
// stored folder, the recovery file of a closed tab, and the folder's
// controls (upload, replace, delete).
//
// Usage: node files_test.mjs SITE_FOLDER
import path from 'node:path';
import {
  backFrom, check, launch, openProgram, pageErrors, runChecks, screenText, typeLine, waitForScreen,
} from './page_lib.mjs';

const site = path.resolve(process.argv[2] || 'build-web');

const fileButton = (page, name) => page.getByRole('button', { name: new RegExp('^Download ' + name.replace('.', '\\.') + ' ') });

async function fileCommand(page, command, prompt, name) {
  await typeLine(page, command);
  await waitForScreen(page, prompt);
  await typeLine(page, name);
  return waitForScreen(page, backFrom(prompt));
}

// Types a line and waits for its reply.
async function talk(page, line) {
  await typeLine(page, line);
  return waitForScreen(page, new RegExp('USER: \\? ' + line + '\\s*\\n\\s*KIVO: '));
}

// The number of words the program knows (##), on a cleared screen.
async function wordCount(page) {
  await typeLine(page, '#CLS');
  await page.waitForFunction(() => {
    const shown = document.getElementById('screen-text').innerText;
    return shown.split('USER:').length === 2 && !/KIVO:|Words/.test(shown);
  }, null, { timeout: 20000, polling: 50 });
  await typeLine(page, '##');
  await waitForScreen(page, /Question Words\s+: \d+/);
  return Number((await screenText(page)).match(/Words\s+: (\d+)/)[1]);
}

// A file saved in one tab loads in the other at once, and the other tab's
// typing (after which every earlier page copied its whole folder over the
// store) leaves it in place.
async function checkTwoTabs(context, url) {
  const first = await context.newPage();
  const second = await context.newPage();
  const errors = pageErrors(first).concat(pageErrors(second));
  check(await openProgram(first, url) && await openProgram(second, url), 'two tabs start');
  await talk(first, 'apples and pears grow here');
  const saved = await wordCount(first);
  await fileCommand(first, '#SAVE', 'Filename', 'ALPHA');
  check(await fileButton(second, 'ALPHA.KV').waitFor({ timeout: 10000 }).then(() => true, () => false),
        'the other tab lists ALPHA.KV at once');
  await fileCommand(second, '#LOAD', 'Filename', 'ALPHA');
  check(!(await screenText(second)).includes('not found') && saved > 0 && await wordCount(second) === saved,
        'the other tab loads ALPHA.KV saved in the first', await screenText(second));
  for (const line of ['bananas are yellow', 'kiwis are green and hairy', 'melons are big and heavy']) {
    await talk(second, line);
  }
  await talk(first, 'plums too');
  await first.reload();
  check(await openProgram(first, url), 'the first tab starts again');
  check(await fileButton(first, 'ALPHA.KV').isVisible(), 'ALPHA.KV survives the other tab\'s typing');
  await fileCommand(first, '#LOAD', 'Filename', 'ALPHA');
  check(await wordCount(first) === saved, 'and loads with its words');
  // The other tab saves under the same name: the first loads the new words.
  const more = await wordCount(second);
  await fileCommand(second, '#SAVE', 'Filename', 'ALPHA');
  await waitForScreen(second, /Replace|USER: \?/);
  if ((await screenText(second)).match(/Replace|overwrite|\(Y\/N\)/i)) await second.keyboard.press('y');
  await waitForScreen(second, backFrom('Filename'));
  await fileCommand(first, '#LOAD', 'Filename', 'ALPHA');
  check(more > saved && await wordCount(first) === more, 'a save in one tab replaces the file the other loads', await screenText(first));
  check(errors.length === 0, 'no errors in either tab', errors.join('\n'));
  await first.close();
  await second.close();
}

// Words never saved: the browser asks before the tab closes, a recovery
// file keeps them, and the next visit names it with a button that loads
// them. #QUIT keeps them too.
async function checkRecovery(context, url) {
  const recoveryFiles = (page) => page.getByRole('button', { name: /^Download RECOVERED-.*recovery file/ }).count();
  let page = await context.newPage();
  check(await openProgram(page, url), 'a tab for unsaved words');
  const before = await recoveryFiles(page);
  await talk(page, 'cherries ripen in june');
  const words = await wordCount(page);
  const asked = new Promise((resolve) => page.on('dialog', (dialog) => {
    resolve(dialog.type());
    dialog.accept();
  }));
  await page.close({ runBeforeUnload: true });
  check(await Promise.race([asked, new Promise((resolve) => setTimeout(() => resolve('none'), 10000))]) === 'beforeunload',
        'closing a tab with unsaved words asks first');
  page = await context.newPage();
  const errors = pageErrors(page);
  check(await openProgram(page, url), 'a new tab');
  const offer = page.locator('#recovery');
  check(await offer.isVisible() && /RECOVERED-\d{8}-\d{6}(-\d+)?\.KV/.test(await offer.innerText()),
        'the next visit names the recovery file', await offer.innerText().catch(() => ''));
  check(await recoveryFiles(page) === before + 1, 'the folder lists it as a recovery file');
  await page.getByRole('button', { name: 'Load them' }).click();
  await waitForScreen(page, backFrom('Filename'));
  check(await wordCount(page) === words, 'its button loads the unsaved words', await screenText(page));
  // Words learned in this tab go to a second recovery file at #QUIT.
  await talk(page, 'grapes grow on vines');
  await typeLine(page, '#QUIT');
  await page.waitForFunction(() => KivoPage.ended, null, { timeout: 20000 });
  await page.getByRole('button', { name: /^Download RECOVERED-/ }).nth(before + 1).waitFor({ timeout: 10000 })
    .catch(() => {});
  check(await recoveryFiles(page) === before + 2, '#QUIT keeps unsaved words in another recovery file');
  // A reload (no question asked) keeps them as well.
  page = await context.newPage();
  check(await openProgram(page, url), 'another tab');
  await talk(page, 'lemons are sour');
  await page.reload();
  check(await openProgram(page, url), 'the tab after a reload');
  check(await recoveryFiles(page) === before + 3, 'a reload keeps unsaved words in a recovery file');
  check(errors.length === 0, 'no errors with recovery files', errors.join('\n'));
  await page.close();
}

// The folder's controls: several files at once, a replaced name asked
// about first, a deletion asked about first, a failed upload shown, and a
// save's temporary never listed.
async function checkFolderControls(context, url) {
  const page = await context.newPage();
  const errors = pageErrors(page);
  check(await openProgram(page, url), 'a tab for the folder controls');
  const upload = (files) => page.locator('#upload').setInputFiles(files.map(([name, text]) => ({
    name, mimeType: 'text/plain', buffer: Buffer.from(text),
  })));
  await upload([['one.txt', 'first file\r\n'], ['two.txt', 'second\r\n']]);
  check(await fileButton(page, 'ONE.TXT').waitFor({ timeout: 10000 }).then(() => true, () => false) &&
        await fileButton(page, 'TWO.TXT').isVisible(), 'two files uploaded at once are both listed');
  // Files dropped on the page go in as the upload control puts them.
  const dropped = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(new File(['dropped first\r\n'], 'drop1.txt', { type: 'text/plain' }));
    data.items.add(new File(['dropped second\r\n'], 'drop2.txt', { type: 'text/plain' }));
    return data;
  });
  for (const type of ['dragenter', 'dragover', 'drop']) {
    await page.dispatchEvent('#screen-box', type, { dataTransfer: dropped });
  }
  check(await fileButton(page, 'DROP1.TXT').waitFor({ timeout: 10000 }).then(() => true, () => false) &&
        await fileButton(page, 'DROP2.TXT').isVisible(), 'two files dropped on the page are both listed');
  let answer = 'dismiss', asked = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    dialog[answer]();
  });
  await upload([['one.txt', 'a longer replacement\r\n']]);
  await page.waitForTimeout(500);
  check(asked.some((text) => text.includes('Replace ONE.TXT')) && await fileButton(page, 'ONE.TXT').innerText()
    .then((text) => text.includes('(12 bytes)')), 'an upload of an existing name asks, and No keeps the file');
  answer = 'accept';
  await upload([['one.txt', 'a longer replacement\r\n']]);
  check(await page.getByRole('button', { name: /^Download ONE\.TXT \(22 bytes\)/ }).waitFor({ timeout: 10000 })
    .then(() => true, () => false), 'Yes replaces it');
  asked = [];
  await page.getByRole('button', { name: 'Delete TWO.TXT' }).click();
  check(await fileButton(page, 'TWO.TXT').waitFor({ state: 'detached', timeout: 10000 }).then(() => true, () => false) &&
        asked.some((text) => text.includes('Delete TWO.TXT')), 'a file is deleted once the user agrees');
  // A save's temporary left in the store by a tab that closed mid-save.
  await page.evaluate(() => new Promise((resolve) => {
    indexedDB.open('/kivotalk').onsuccess = (event) => {
      const transaction = event.target.result.transaction(['FILE_DATA'], 'readwrite');
      transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(0) },
                                               '/kivotalk/MINE.KV.tmppIlaDI');
      transaction.oncomplete = resolve;
    };
  }));
  await typeLine(page, 'anything');
  await waitForScreen(page, 'KIVO: ANYTHING');
  check(!(await page.locator('#file-list').innerText()).includes('tmp'), 'a save\'s temporary is never listed');
  await page.evaluate(() => {
    window.keptPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await upload([['three.txt', 'third\r\n']]);
  check(await page.locator('#status').filter({ hasText: 'Not put into the folder: THREE.TXT' })
    .waitFor({ timeout: 10000 }).then(() => true, () => false), 'a failed upload is shown on the page');
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.keptPut; });
  check(errors.length === 0, 'no errors with the folder controls', errors.join('\n'));
  await page.close();
}

async function checkFiles(url) {
  const chrome = await launch();
  try {
    await checkTwoTabs(chrome.context, url);
    await checkRecovery(chrome.context, url);
    await checkFolderControls(chrome.context, url);
  } finally {
    await chrome.close();
  }
}

runChecks(site, checkFiles).then(() => console.log('all folder checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
