// What the page's tests share: a static server for the site folder, Debian's
// chromium driven by playwright-core, checks that count failures, and the
// moves of a person at the keyboard.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

export function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
export function check(condition, what, detail = '') {
  if (condition) {
    console.log('ok: ' + what);
  } else {
    console.log('FAIL: ' + what + (detail ? '\n' + detail : ''));
    failures += 1;
  }
}

export const screenText = (page) => page.locator('#screen-text').innerText();

// Waits until the text copy of the screen holds `wanted` (a text, or a
// regular expression to match); false after the timeout.
export async function waitForScreen(page, wanted, timeout = 20000, polling = 50) {
  const pattern = wanted instanceof RegExp ? { source: wanted.source, flags: wanted.flags } : null;
  try {
    await page.waitForFunction(([text, regex]) => {
      const shown = document.getElementById('screen-text').innerText;
      return regex ? new RegExp(regex.source, regex.flags).test(shown) : shown.includes(text);
    }, [pattern ? '' : wanted, pattern], { timeout, polling });
    return true;
  } catch (error) {
    return false;
  }
}

// The conversation again, once a file command's prompt (`prompt`) is gone.
export const backFrom = (prompt) => new RegExp('^(?![\\s\\S]*' + prompt + ')[\\s\\S]*USER: \\?');

// Types a line and Enter, as a person at the keyboard.
export async function typeLine(page, line) {
  await page.keyboard.type(line, { delay: 5 });
  await page.keyboard.press('Enter');
}

// Rows of the text copy that begin with `start`.
export async function rowsStartingWith(page, start) {
  return (await screenText(page)).split('\n').filter((row) => row.startsWith(start));
}

// Loads the page and passes the version page with a key.
export async function openProgram(page, url) {
  await page.goto(url);
  const versionShown = await waitForScreen(page, 'Press any key');
  await page.keyboard.press('Space');
  const greeted = await waitForScreen(page, 'type #QUIT to EXIT');
  return versionShown && greeted;
}

export async function downloadFile(page, name) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: new RegExp('^Download ' + name.replace('.', '\\.') + ' ') }).click(),
  ]);
  return fs.readFileSync(await download.path());
}

// Chromium with a fresh profile that the returned close() removes.
export async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kivo-web-profile-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'kivo-web-downloads-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    downloadsPath: downloads,
    viewport: { width: 1400, height: 1100 },
    deviceScaleFactor: 1,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    ...options,
  });
  return {
    context,
    downloads,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// Serves the site and runs `body(url)`; exits 1 when a check failed.
export async function runChecks(site, body) {
  for (const file of ['index.html', 'kivo.js', 'kivo.wasm']) {
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${site}/${file} is missing: run make web`);
  }
  const server = await serve(site);
  try {
    await body(`http://127.0.0.1:${server.address().port}/`, server);
  } finally {
    server.close();
  }
  if (failures) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
}

// Collects the page's errors.
export function pageErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  return errors;
}
