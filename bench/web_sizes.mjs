// What a static host serves of the site: each file's bytes as they are, compressed with gzip
// (level 9) and with brotli (quality 11), as a host that compresses would send them, and the
// whole site's totals.
// Usage: node bench/web_sizes.mjs SITE_FOLDER   (after ./scripts/web --build-only)
import { readdir, readFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const root = process.argv[2] ?? 'build-web/site';

async function filesIn(folder) {
  const found = [];
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...await filesIn(path));
    else if (entry.isFile()) found.push(path);
  }
  return found.sort();
}

const rows = [];
for (const path of await filesIn(root)) {
  const bytes = await readFile(path);
  rows.push([relative(root, path), bytes.length, gzipSync(bytes, { level: 9 }).length,
    brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length]);
}
const total = rows.reduce((sum, row) => sum.map((value, k) => value + row[k + 1]), [0, 0, 0]);
const number = (value) => value.toLocaleString('en').padStart(9);
const width = Math.max(...rows.map(([name]) => name.length), 'total'.length);
console.log(`${'file'.padEnd(width)}       raw      gzip    brotli`);
for (const [name, ...sizes] of rows) console.log(`${name.padEnd(width)} ${sizes.map(number).join(' ')}`);
console.log(`${'total'.padEnd(width)} ${total.map(number).join(' ')}`);
