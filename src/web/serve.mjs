// Serves a folder of static files on the loopback address, for trying the page locally.
// Usage: node serve.mjs FOLDER [--port N] [--log]
//   --log: one line a request on standard output: method, path, status, body bytes.
// Each answer carries an ETag and a Last-Modified date and asks the browser to check them before
// using its copy, so a new build is seen at once and an unchanged file is answered "not modified".
// Each also carries the page's security policy as a header, with what only a header can say (no
// other site may frame the page), so that the core's worker, which a page's own policy does not
// reach, runs under it too.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.js': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.bmp': 'image/bmp', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

const args = process.argv.slice(2);
const root = resolve(args[0] ?? '.');
const portAt = args.indexOf('--port');
const port = portAt >= 0 ? Number(args[portAt + 1]) : 8037;
const log = args.includes('--log');

// The file a request names inside the root, or null for a path that leaves it or cannot be read
// as a path at all (a malformed escape, a NUL).
function fileOf(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return { status: 400 };
  }
  if (path.includes('\0')) return { status: 400 };
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  if (file !== root && !file.startsWith(root + sep)) return { status: 403 };
  return { file };
}

// The policy index.html carries in its meta tag, with frame-ancestors 'none'; null without one.
async function policy() {
  let page;
  try {
    page = await readFile(join(root, 'index.html'), 'utf8');
  } catch {
    return null;
  }
  const meta = page.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  return meta ? `${meta[1]}; frame-ancestors 'none'` : null;
}

// Whether the browser's copy, as its request describes it, is the file as it stands.
function unchanged(request, etag, modified) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) return match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag || tag.trim() === '*');
  const since = Date.parse(request.headers['if-modified-since'] ?? '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) <= Math.floor(since / 1000);
}

async function answer(request, response) {
  const { file, status } = fileOf(request.url);
  if (!file) {
    response.writeHead(status).end();
    return 0;
  }
  let body;
  let info;
  try {
    info = await stat(file);
    if (!info.isFile()) throw new Error('not a file');
    body = await readFile(file);
  } catch {
    response.writeHead(404).end('not found');
    return 0;
  }
  const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
  const headers = { ETag: etag, 'Last-Modified': info.mtime.toUTCString(), 'Cache-Control': 'no-cache' };
  const site = await policy();
  if (site) headers['Content-Security-Policy'] = site;
  if (unchanged(request, etag, info.mtimeMs)) {
    response.writeHead(304, headers).end();
    return 0;
  }
  const type = TYPES[extname(file)] ?? 'application/octet-stream';
  response.writeHead(200, { ...headers, 'Content-Type': type, 'Content-Length': body.length }).end(body);
  return body.length;
}

const server = createServer(async (request, response) => {
  const sent = await answer(request, response);
  if (log) console.log(`${request.method} ${request.url} ${response.statusCode} ${sent}`);
});
server.listen(port, '127.0.0.1', () => console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/`));
