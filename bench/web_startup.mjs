// The page's start-up, cold, on the loopback address: navigation to ready (the page's mark
// "zelvano-ready"), each run in a fresh browser context (no cache, no service worker), against a
// floor page that only instantiates the same .wasm. Pairs alternate which goes first.
// Usage: node bench/web_startup.mjs [PAIRS]   (after ./scripts/web --build-only and npm ci in web/)
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, startServer, SITE_FOLDER } from '../tests/web/browser.mjs';

const pairs = Number(process.argv[2] ?? 15);
const folder = await mkdtemp(join(tmpdir(), 'zelvano-startup-'));
await cp(SITE_FOLDER, folder, { recursive: true });
await cp(new URL('web_floor/', import.meta.url), folder, { recursive: true });
const server = await startServer(`file://${folder}/`);
const browser = await launch();

async function readyAfter(path) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(new URL(path, server.url).href);
    await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
    return await page.evaluate(() => performance.getEntriesByName('zelvano-ready')[0].startTime);
  } finally {
    await context.close();
  }
}

const times = { page: [], floor: [] };
try {
  await readyAfter('floor.html');  // the browser's own first start is paid by neither
  for (let pair = 0; pair < pairs; ++pair) {
    const order = pair % 2 === 0 ? ['page', 'floor'] : ['floor', 'page'];
    for (const which of order) times[which].push(await readyAfter(which === 'page' ? './' : 'floor.html'));
  }
} finally {
  await browser.close();
  await server.stop();
  await rm(folder, { recursive: true, force: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const range = (values) => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)} ms`;
console.log(`${pairs} pairs, ${availableParallelism()} cores`);
console.log(`page:  median ${median(times.page).toFixed(1)} ms (${range(times.page)})`);
console.log(`floor: median ${median(times.floor).toFixed(1)} ms (${range(times.floor)})`);
console.log(`ratio: ${(median(times.page) / median(times.floor)).toFixed(3)} (goal 1.15 or less)`);
