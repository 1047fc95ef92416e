// Small PNG files for the studio's tests and measurements, written here: an indexed picture
// of given pixels and palette, and a true-colour "photograph" (gradients, texture and noise that
// no run-length coding holds).
"use strict";

const zlib = require("node:zlib");

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

// A PNG of `width` x `height` with `channels` bytes a pixel (1: indexed through `palette`, 768
// bytes; 3: RGB; 4: RGBA) from `pixels`, each row unfiltered.
function png(width, height, channels, pixels, palette = null) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = { 1: 3, 3: 2, 4: 6 }[channels];
  const rows = Buffer.alloc((width * channels + 1) * height);
  for (let y = 0; y < height; ++y) {
    pixels.copy(rows, y * (width * channels + 1) + 1, y * width * channels, (y + 1) * width * channels);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...(palette ? [chunk("PLTE", palette)] : []),
    chunk("IDAT", zlib.deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// An indexed picture whose every pixel is entry `entry` of `palette`.
function flatIndexedPng(width, height, entry, palette) {
  return png(width, height, 1, Buffer.alloc(width * height, entry), palette);
}

// A busy true-colour picture, the same at each call for the same size.
function photographPng(width, height) {
  const pixels = Buffer.alloc(width * height * 3);
  let seed = 12345;
  const noise = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 24) - 128;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 3;
      const leaves = Math.sin(x / 7) * Math.cos(y / 5) * 60 + Math.sin((x + y) / 23) * 40;
      const base = [90 + 100 * y / height, 140 + leaves, 60 + 120 * x / width];
      for (let c = 0; c < 3; ++c) {
        pixels[i + c] = Math.max(0, Math.min(255, Math.round(base[c] + leaves / (c + 1) + noise() / 4)));
      }
    }
  }
  return png(width, height, 3, pixels);
}

// A lettering layer: transparent but for a few opaque blocks of two colours, as strokes are.
function letteringPng(width, height) {
  const pixels = Buffer.alloc(width * height * 4);
  for (let y = 40; y < 100; ++y) {
    for (let x = 40; x < 600; ++x) {
      if ((x >> 4) % 3 === 2) continue;
      const i = (y * width + x) * 4;
      const edge = y < 44 || y >= 96;
      pixels.set(edge ? [20, 20, 80, 255] : [255, 240, 120, 255], i);
    }
  }
  return png(width, height, 4, pixels);
}

// An icon file (ICO) holding `png`, a kind the browser reads and qv7pack does not.
function icoOf(png, width, height) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2);  // an icon
  head.writeUInt16LE(1, 4);  // one image
  head[6] = width & 0xff;    // 0 stands for 256
  head[7] = height & 0xff;
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, png]);
}

module.exports = { png, flatIndexedPng, photographPng, letteringPng, icoOf };
