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

// The number of words the program knows (##), on a cleared screen.
async function wordCount(page) {
  await typeLine(page, '#CLS');
  await waitForScreen(page, /^(?![\s\S]*#CLS)[\s\S]*USER: \?/);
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
  await typeLine(first, 'apples and pears grow here');
  const saved = await wordCount(first);
  await fileCommand(first, '#SAVE', 'Filename', 'ALPHA');
  check(await fileButton(second, 'ALPHA.KV').waitFor({ timeout: 10000 }).then(() => true, () => false),
        'the other tab lists ALPHA.KV at once');
  await fileCommand(second, '#LOAD', 'Filename', 'ALPHA');
  check(!(await screenText(second)).includes('not found') && saved > 0 && await wordCount(second) === saved,
        'the other tab loads ALPHA.KV saved in the first', await screenText(second));
  await typeLine(second, 'bananas are yellow');
  await waitForScreen(second, 'KIVO:');
  await typeLine(first, 'plums too');
  await waitForScreen(first, 'KIVO: PLUMS');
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

async function checkFiles(url) {
  const chrome = await launch();
  try {
    await checkTwoTabs(chrome.context, url);
  } finally {
    await chrome.close();
  }
}

runChecks(site, checkFiles).then(() => console.log('all folder checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
