// How long the page takes per keystroke, in Debian's Chromium, headless: a
// student's inputs typed key by key into each panel, and for each input
// event the time its work takes (the page's own measure "stoich-input":
// reading the fields, the WebAssembly call, the answer put in the page).
// Layout and paint come after it; a headless browser paints on no screen,
// so they are not timed here. A measurement, not a test: it prints figures
// and asserts nothing.
//   node web/measure.mjs [SITE]     default: build-web/site (web/build.sh)
import { launch, open, serve, stop } from './tests/harness.mjs';

const TYPED = [
  ['#formula-input', 'K4[Fe(CN)6]'],
  ['#formula-input', 'CuSO₄·5H₂O'],
  ['#equation-input',
   'K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O'],
  ['#equation-input', 'Fe^3+ + e- -> Fe^2+'],
  ['#amounts-input', 'C3H8=10g O2=20g'],
  ['#molar-mass-input', '320.4'],
  ['#equation-input', 'C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l)'],
  ['#amounts-input', 'C3H8=2.7L@SATP'],
  ['#gas-state-input', '27C,723torr'],
  ['#actual-input', 'CO2=12g'],
  ['#solution-mass', '5.844g'],
  ['#formula-input', 'C254H377N65O75S6'],
  // A protein of 12 kDa: its fine structure has some 4900 peaks.
  ['#formula-input', 'C530H840N150O160S5'],
  ['#mz-input', '195.0876'],
  ['#elements-input', 'C0-30H0-60N0-5O0-10Cl0-2'],
];

const server = await serve();
const browser = await launch();
const origin = `http://127.0.0.1:${server.address().port}`;
const { page } = await open(browser, origin);
await page.click('button:text("chloroquine")');
// The isotope pattern open, as it is worked out when typing pauses: timed
// apart ("stoich-pattern"), once a pause.
await page.click('#pattern-fold > summary');
await page.click('#yield-fold > summary');
const results = [];
const patterns = [];
for (const [selector, text] of TYPED) {
  if (selector === '#equation-input') await page.fill('#amounts-input', '');
  await page.fill(selector, '');
  await page.evaluate(() => performance.clearMeasures());
  await page.locator(selector).pressSequentially(text, { delay: 30 });
  await page.waitForSelector('html[data-pending="0"]', { state: 'attached' });
  const [times, drawn, live] = await page.evaluate(() => [
    performance.getEntriesByName('stoich-input').map((e) => e.duration),
    performance.getEntriesByName('stoich-pattern').map((e) => e.duration),
    document.getElementById('formula-summary').textContent.length]);
  results.push([selector, text, times]);
  if (drawn.length) {
    patterns.push(`${text}: the pattern drawn ${drawn.length} time(s), ` +
                  `${drawn.map((d) => d.toFixed(1)).join(', ')} ms; the live region ${live} characters`);
  }
}
await browser.close();
await stop(server);

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const all = [];
for (const [selector, text, times] of results) {
  const sorted = [...times].sort((a, b) => a - b);
  all.push(...times);
  console.log(`${selector.padEnd(18)} ${String(times.length).padStart(3)} keys: median ` +
              `${quantile(sorted, 0.5).toFixed(2)} ms, slowest ${sorted.at(-1).toFixed(2)} ms` +
              `  (${text})`);
}
all.sort((a, b) => a - b);
console.log(`every key (${all.length}): median ${quantile(all, 0.5).toFixed(2)} ms, 95th ` +
            `percentile ${quantile(all, 0.95).toFixed(2)} ms, slowest ${all.at(-1).toFixed(2)} ms`);
for (const line of patterns) console.log(line);
