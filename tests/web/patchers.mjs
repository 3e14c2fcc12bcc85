// IPS and BPS appliers written for the tests from the formats' rules, apart from the core's
// C++, so that a downloaded patch is checked by another patcher than the one that made it.

const TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

export function applyIps(source, patch) {
  if (String.fromCharCode(...patch.slice(0, 5)) !== 'PATCH') throw new Error('not IPS');
  let out = Array.from(source);
  let at = 5;
  while (String.fromCharCode(...patch.slice(at, at + 3)) !== 'EOF') {
    const offset = (patch[at] << 16) | (patch[at + 1] << 8) | patch[at + 2];
    let length = (patch[at + 3] << 8) | patch[at + 4];
    at += 5;
    let bytes;
    if (length === 0) {
      length = (patch[at] << 8) | patch[at + 1];
      bytes = new Array(length).fill(patch[at + 2]);
      at += 3;
    } else {
      bytes = Array.from(patch.slice(at, at + length));
      at += length;
    }
    while (out.length < offset + length) out.push(0);
    bytes.forEach((b, i) => { out[offset + i] = b; });
  }
  at += 3;
  if (patch.length === at + 3) out = out.slice(0, (patch[at] << 16) | (patch[at + 1] << 8) | patch[at + 2]);
  return Uint8Array.from(out);
}

export function applyBps(source, patch) {
  if (String.fromCharCode(...patch.slice(0, 4)) !== 'BPS1') throw new Error('not BPS');
  const end = patch.length - 12;
  const word = (i) => (patch[i] | (patch[i + 1] << 8) | (patch[i + 2] << 16) | (patch[i + 3] << 24)) >>> 0;
  if (crc32(patch.slice(0, patch.length - 4)) !== word(end + 8)) throw new Error('patch checksum');
  if (crc32(source) !== word(end)) throw new Error('source checksum');
  let at = 4;
  const number = () => {
    let value = 0;
    let shift = 1;
    for (;;) {
      const x = patch[at++];
      value += (x & 0x7f) * shift;
      if (x & 0x80) return value;
      shift *= 128;
      value += shift;
    }
  };
  number();  // the source's size
  const target = new Uint8Array(number());
  const metadata = number();
  at += metadata;  // not used here
  let out = 0;
  let sourceAt = 0;
  let targetAt = 0;
  while (at < end) {
    const data = number();
    const action = data % 4;
    let length = Math.floor(data / 4) + 1;
    if (action === 0) while (length--) { target[out] = source[out]; ++out; }
    else if (action === 1) while (length--) target[out++] = patch[at++];
    else {
      const move = number();
      const distance = (move & 1 ? -1 : 1) * Math.floor(move / 2);
      if (action === 2) { sourceAt += distance; while (length--) target[out++] = source[sourceAt++]; }
      else { targetAt += distance; while (length--) target[out++] = target[targetAt++]; }
    }
  }
  if (crc32(target) !== word(end + 4)) throw new Error('target checksum');
  return target;
}
