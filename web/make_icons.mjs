// The web-app icons as PNG, which every browser installs from: a blue screen
// in a grey frame with lines of white text and the cursor, drawn pixel by
// pixel so that no image tool is needed.
//   node web/make_icons.mjs OUTPUT_DIR SIZE...
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const blue = [0x00, 0x00, 0xAA];
const grey = [0xAA, 0xAA, 0xAA];
const white = [0xFF, 0xFF, 0xFF];
// The icons' three colours, each pixel two bits: its place here.
const palette = [blue, grey, white];

// Rectangles in 1/32 of the icon's size: the frame, the screen, three text lines and the cursor.
const shapes = [
  { colour: grey, box: [4, 6, 28, 26] },
  { colour: blue, box: [5, 7, 27, 25] },
  { colour: white, box: [7, 10, 23, 12] },
  { colour: white, box: [7, 14, 19, 16] },
  { colour: white, box: [7, 18, 16, 20] },
  { colour: white, box: [17, 21, 19, 22] },
];

function colourAt(x, y, size) {
  const unit = size / 32;
  let colour = blue;
  for (const { colour: fill, box: [left, top, right, bottom] } of shapes) {
    if (x >= left * unit && x < right * unit && y >= top * unit && y < bottom * unit) colour = fill;
  }
  return colour;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([2, 3, 0, 0, 0], 8);  // 2 bits per pixel, indexed colours, no interlace
  const rowBytes = 1 + Math.ceil(size / 4);
  const pixels = Buffer.alloc(size * rowBytes);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      pixels[y * rowBytes + 1 + (x >> 2)] |= palette.indexOf(colourAt(x, y, size)) << (6 - 2 * (x & 3));
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    chunk('IHDR', header),
    chunk('PLTE', Buffer.from(palette.flat())),
    chunk('IDAT', deflateSync(pixels, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [output, ...sizes] = process.argv.slice(2);
for (const size of sizes.map(Number)) writeFileSync(join(output, `icon-${size}.png`), png(size));
