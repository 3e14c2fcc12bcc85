// Puts the site's style sheet into its page, and the style's digest into the page's security
// policy, in the built site. The page's first layout then needs no request of its own, so it is
// done while the core is still on its way rather than in the core's path once it has come.
// Usage: node inline_style.mjs SITE_FOLDER
import { createHash } from 'node:crypto';
import { readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const site = process.argv[2];
const pagePath = join(site, 'index.html');
const sheetPath = join(site, 'style.css');
const LINK = '<link rel="stylesheet" href="style.css">';
const POLICY = "default-src 'self';";

const sheet = await readFile(sheetPath, 'utf8');
let page = await readFile(pagePath, 'utf8');
if (!page.includes(LINK) || !page.includes(POLICY)) throw new Error(`${pagePath} has no style sheet link or policy to rewrite`);
// The digest is of the text between the tags, exactly as the browser reads it.
const digest = createHash('sha256').update(sheet).digest('base64');
page = page.replace(LINK, () => `<style>${sheet}</style>`)
  .replace(POLICY, () => `${POLICY} style-src 'self' 'sha256-${digest}';`);
await writeFile(pagePath, page);
await rm(sheetPath);
