// What the page's tests share: the built folder served on 127.0.0.1 by the
// test alone, Debian's Chromium driven by playwright-core, headless, and a
// page of it that notes every request outside its origin and every error.
//
//   SITE         the built folder (default: ../../build-web/site)
//   CHROMIUM     the browser (default: chromium on PATH, else /usr/bin/chromium)
//   SCREENSHOTS  where the screenshots go (default: SITE/../screenshots)
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const site = path.resolve(process.env.SITE ?? path.join(here, '..', '..', 'build-web',
                                                               'site'));
export const shots = path.resolve(process.env.SCREENSHOTS ?? path.join(site, '..',
                                                                       'screenshots'));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

// Serves the files of `site`, nothing outside it; `missing` collects the
// paths asked for that are not there.
export function serve(missing = []) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      missing.push(url.pathname);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function stop(server) {
  return new Promise((resolve) => {
    if (!server) return resolve();
    server.close(resolve);
    server.closeAllConnections();
  });
}

export function launch() {
  assertSite();
  mkdirSync(shots, { recursive: true });
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

function assertSite() {
  if (!existsSync(path.join(site, 'index.html'))) throw new Error(`no page built in ${site}`);
}

// A new context and page at `origin` + `address`, once the calculator is
// ready. Requests that leave the origin are noted in `foreign` and refused;
// errors in the page are noted in `problems`.
export async function open(browser, origin, { address = '/', foreign = [], problems = [],
                                              ...options } = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 900 },
                                             ...options });
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (new URL(url).origin === origin) return route.continue();
    foreign.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(origin + address);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
  return { context, page };
}

// The page shows a fault only once typing pauses: this waits until every
// panel has settled.
export const settled = (page) =>
  page.waitForSelector('html[data-pending="0"]', { state: 'attached' });

export const shot = (name) => path.join(shots, name);

// What stoich prints for `command`, as the console examples of the README and
// of docs/ show it (ctest's Examples.* run each and hold it to them byte for
// byte): the lines after "$ command" up to the next command or the end of its
// block.
const root = path.join(here, '..', '..');
const pages = ['README.md', ...readdirSync(path.join(root, 'docs')).filter((name) => name.endsWith('.md'))
  .sort().map((name) => path.join('docs', name))];
export function stoichPrints(command) {
  const lines = pages.flatMap((page) => readFileSync(path.join(root, page), 'utf8').split('\n'));
  let inBlock = false;
  for (let i = 0; i < lines.length; i += 1) {
    if (!inBlock) {
      inBlock = lines[i] === '```console';
      continue;
    }
    if (lines[i] === '```') inBlock = false;
    else if (lines[i] === `$ ${command}`) {
      const out = [];
      for (let j = i + 1; j < lines.length && !lines[j].startsWith('$ ') && lines[j] !== '```';
        j += 1) out.push(lines[j]);
      return out;
    }
  }
  throw new Error(`no page of the documentation shows an example "$ ${command}"`);
}

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
                               'utf8');

// Violations of WCAG 2.1 A and AA that axe-core finds in the page as it is.
export async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) =>
      n.target.join(' ')).join(', ')})`);
  });
  return violations;
}

// The page's own width and the window's: no sideways scrolling of the page
// itself while the first is no larger.
export const pageWidth = (page) => page.evaluate(() =>
  [document.documentElement.scrollWidth, document.documentElement.clientWidth]);

// One server and one browser for a file of tests, started before them and
// stopped after them: `fresh(options)` opens a page that notes, in the
// session's lists, requests outside the origin and errors; `missing` lists
// the files asked for that the site lacks.
export function session() {
  const s = { missing: [], foreign: [], problems: [], origin: '', browser: null, server: null };
  before(async () => {
    s.server = await serve(s.missing);
    s.browser = await launch();
    s.origin = `http://127.0.0.1:${s.server.address().port}`;
  });
  after(async () => {
    await s.browser?.close();
    await stop(s.server);
  });
  s.fresh = (options = {}) =>
    open(s.browser, s.origin, { foreign: s.foreign, problems: s.problems, ...options });
  return s;
}
