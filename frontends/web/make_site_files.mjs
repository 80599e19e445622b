// Writes the web edition's installable parts beside index.html, kivo.js and
// kivo.wasm: the icons (the window's icon, from the pixels its generator
// drew, each pixel repeated), the web app manifest, and the service worker
// that keeps the page's files for use without the network, versioned by
// the hash of the files it keeps.
//
// Usage: node make_site_files.mjs ICON_PIXELS.cpp SERVICE_WORKER.js SITE_FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [pixelsSource, workerSource, site] = process.argv.slice(2);
const kIconSize = 64;
const kIconSizes = [192, 512];   // whole multiples of 64: each pixel repeated

// The 0xAARRGGBB values of generate_icon's output.
function iconPixels(source) {
  const values = fs.readFileSync(source, 'utf8').match(/0x[0-9A-Fa-f]{8}/g).map((hex) => parseInt(hex, 16));
  if (values.length !== kIconSize * kIconSize) throw new Error(`${source}: ${values.length} pixels`);
  return values;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An RGB PNG of the icon at `size` pixels.
function iconPng(pixels, size) {
  const scale = size / kIconSize;
  const rows = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; ++y) {
    const start = y * (1 + size * 3);   // filter byte 0: none
    for (let x = 0; x < size; ++x) {
      const argb = pixels[Math.floor(y / scale) * kIconSize + Math.floor(x / scale)];
      rows[start + 1 + x * 3] = (argb >>> 16) & 0xFF;
      rows[start + 2 + x * 3] = (argb >>> 8) & 0xFF;
      rows[start + 3 + x * 3] = argb & 0xFF;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;   // bits per sample
  header[9] = 2;   // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const pixels = iconPixels(pixelsSource);
const icons = kIconSizes.map((size) => {
  const name = `icon-${size}.png`;
  fs.writeFileSync(path.join(site, name), iconPng(pixels, size));
  return { src: name, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any' };
});

fs.writeFileSync(path.join(site, 'manifest.webmanifest'), JSON.stringify({
  name: 'Kivotalk',
  short_name: 'Kivotalk',
  description: 'A conversation program that learns words from what you type.',
  start_url: './',
  scope: './',
  display: 'standalone',
  background_color: '#000000',
  theme_color: '#0000aa',
  icons,
}, null, 2) + '\n');

// The word map's files too, where the build has them.
const kept = ['index.html', 'kivo.js', 'kivo.wasm', 'manifest.webmanifest', ...icons.map((icon) => icon.src),
              ...['word_map.js', 'viz.js'].filter((name) => fs.existsSync(path.join(site, name)))];
const hash = crypto.createHash('sha256');
for (const name of kept) hash.update(fs.readFileSync(path.join(site, name)));
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(workerSource, 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(['./', ...kept]));
fs.writeFileSync(path.join(site, 'service-worker.js'), worker);
