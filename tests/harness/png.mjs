// Cuts a rectangle out of a PNG picture, for screenshots of one part of the
// window: WebKitWebDriver's own element screenshots come out black under Xvfb.
// Reads 8-bit greyscale, RGB and RGBA pictures without interlacing, as the
// driver writes them.
import { deflateSync, inflateSync } from 'node:zlib'

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])
const channelsOf = { 0: 1, 2: 3, 4: 2, 6: 4 }

function chunks(png) {
  const found = []
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at)
    found.push({ type: png.toString('latin1', at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length) })
    at += 12 + length
  }
  return found
}

function paeth(left, up, upLeft) {
  const p = left + up - upLeft
  const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)]
  return a <= b && a <= c ? left : b <= c ? up : upLeft
}

// The picture's rows without their filters.
function unfilter(data, height, stride, bpp) {
  const rows = []
  let previous = Buffer.alloc(stride)
  for (let y = 0; y < height; y++) {
    const start = y * (stride + 1)
    const filter = data[start]
    const row = Buffer.from(data.subarray(start + 1, start + 1 + stride))
    for (let i = 0; i < stride; i++) {
      const left = i >= bpp ? row[i - bpp] : 0
      const upLeft = i >= bpp ? previous[i - bpp] : 0
      const add = [0, left, previous[i], (left + previous[i]) >> 1, paeth(left, previous[i], upLeft)][filter]
      row[i] = (row[i] + add) & 0xff
    }
    rows.push(row)
    previous = row
  }
  return rows
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes) {
  let c = 0xffffffff
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type, data) {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length)
  head.write(type, 4, 'latin1')
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])))
  return Buffer.concat([head, data, crc])
}

export function cropPng(png, { x, y, width, height }) {
  if (!png.subarray(0, 8).equals(signature)) throw new Error('not a PNG picture')
  const all = chunks(png)
  const header = all.find((c) => c.type === 'IHDR').data
  const [fullWidth, fullHeight, depth, colour, interlace] = [
    header.readUInt32BE(0),
    header.readUInt32BE(4),
    header[8],
    header[9],
    header[12],
  ]
  const channels = channelsOf[colour]
  if (depth !== 8 || !channels || interlace !== 0) throw new Error('unsupported PNG picture')
  const data = inflateSync(Buffer.concat(all.filter((c) => c.type === 'IDAT').map((c) => c.data)))
  const rows = unfilter(data, fullHeight, fullWidth * channels, channels)
  const left = Math.max(0, x)
  const top = Math.max(0, y)
  const right = Math.min(fullWidth, x + width)
  const bottom = Math.min(fullHeight, y + height)
  const cut = rows
    .slice(top, bottom)
    .map((row) => Buffer.concat([Buffer.from([0]), row.subarray(left * channels, right * channels)]))
  const newHeader = Buffer.from(header)
  newHeader.writeUInt32BE(right - left, 0)
  newHeader.writeUInt32BE(bottom - top, 4)
  return Buffer.concat([
    signature,
    chunk('IHDR', newHeader),
    chunk('IDAT', deflateSync(Buffer.concat(cut))),
    chunk('IEND', Buffer.alloc(0)),
  ])
}

// The pixels of an X window dump (xwd's output): the window as the X server holds it,
// GTK's own widgets included, which WebDriver's screenshots leave out. Gives { width,
// height, rows }, each row its pixels' red, green and blue bytes. Reads the 24- and
// 32-bit true-colour dumps that a 24-bit screen gives.
export function imageFromXwd(xwd) {
  const field = (i) => xwd.readUInt32BE(i * 4)
  const [headerSize, , format, , width, height] = [0, 1, 2, 3, 4, 5].map(field)
  const [byteOrder, , , , bitsPerPixel, bytesPerLine] = [7, 8, 9, 10, 11, 12].map(field)
  const masks = [14, 15, 16].map(field)
  const colours = field(19)
  if (format !== 2 || (bitsPerPixel !== 32 && bitsPerPixel !== 24)) throw new Error('unsupported window dump')
  const pixels = headerSize + colours * 12
  const shifts = masks.map((mask) => Math.log2(mask & -mask))
  const bytes = bitsPerPixel / 8
  const rows = []
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(width * 3)
    for (let x = 0; x < width; x++) {
      const at = pixels + y * bytesPerLine + x * bytes
      let value = 0
      for (let k = 0; k < bytes; k++) {
        value += xwd[at + (byteOrder === 0 ? k : bytes - 1 - k)] * 2 ** (8 * k)
      }
      for (let c = 0; c < 3; c++) row[x * 3 + c] = Math.floor((value & masks[c]) / 2 ** shifts[c]) & 0xff
    }
    rows.push(row)
  }
  return { width, height, rows }
}

// A PNG picture of an image as `imageFromXwd` gives it.
export function pngFromImage({ width, height, rows }) {
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header[8] = 8 // bits per channel
  header[9] = 2 // RGB
  const filtered = rows.map((row) => Buffer.concat([Buffer.from([0]), row]))
  return Buffer.concat([
    signature,
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(filtered))),
    chunk('IEND', Buffer.alloc(0)),
  ])
}
