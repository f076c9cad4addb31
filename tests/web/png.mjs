// Reads the PNG files the page tests compare: 8-bit RGB or RGBA, not interlaced (what Chromium's
// screenshots and the game's own screenshots are). Anything else is refused with the reason.
import { inflateSync } from 'node:zlib';

export function decodePng(rBytes, rName = 'png') {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (rBytes.length < 8 || signature.some((byte, i) => rBytes[i] !== byte)) throw new Error(`${rName}: not a PNG file`);
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at + 8 <= rBytes.length;) {
    const length = rBytes.readUInt32BE(at);
    const type = rBytes.toString('latin1', at + 4, at + 8);
    const body = rBytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
        throw new Error(`${rName}: only 8-bit RGB or RGBA without interlacing is read here`);
      }
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!channels) throw new Error(`${rName}: no IHDR chunk`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = up ? up[x] : 0;
      const c = up && x >= channels ? up[x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${rName}: unknown filter ${filter} on line ${y}`);
      out[x] = value & 255;
    }
  }
  return {
    width, height,
    // [r, g, b] at (rX, rY) pixels from the top-left.
    at(rX, rY) {
      const x = Math.round(rX), y = Math.round(rY);
      if (x < 0 || y < 0 || x >= width || y >= height) throw new Error(`${rName}: (${x}, ${y}) is outside ${width}x${height}`);
      const index = (y * width + x) * channels;
      return [pixels[index], pixels[index + 1], pixels[index + 2]];
    },
  };
}
