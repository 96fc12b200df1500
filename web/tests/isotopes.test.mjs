// The Formula panel's exact masses and isotope pattern: held to what stoich
// exact and stoich isotopes print for the same formula and adduct, as the
// README's examples show it (harness.mjs, stoichPrints); the stick plot
// against its table; what the panel says where there is no pattern to show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { audit, pageWidth, session, settled, shot, stoichPrints } from './harness.mjs';

const shared = session();
const { fresh, foreign, problems } = shared;

async function show(page, formula, adduct = '') {
  await page.fill('#formula-input', formula);
  await page.selectOption('#adduct-select', adduct);
  await settled(page);
}

// stoich exact's block, its lines cut at runs of two blanks or more.
const cut = (lines) => lines.map((line) => line.trim().split(/ {2,}/));

// The page's exact masses in stoich exact's words: the species, then each
// fact as [name, value].
async function exactShown(page) {
  await settled(page);
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const facts = [...$('exact-result').querySelectorAll('.facts > div')].map((fact) =>
      [fact.querySelector('dt').textContent.toLowerCase(), fact.querySelector('dd').textContent]);
    return [[$('exact-of').dataset.ascii], ...facts];
  });
}

// The page's pattern in stoich isotopes's words: its first line, the
// table's header and rows.
async function patternShown(page) {
  await settled(page);
  return page.evaluate(() => {
    const table = document.getElementById('pattern-table');
    return [[document.getElementById('pattern-table-title').dataset.ascii],
            [...table.tHead.rows[0].cells].map((cell) => cell.textContent),
            ...[...table.tBodies[0].rows].map((row) => [...row.cells].map((c) => c.textContent))];
  });
}

test('exact masses of a molecule and of an ion, as stoich exact prints them', async () => {
  const { context, page } = await fresh();
  await show(page, 'C8H10N4O2');
  assert.ok(await page.locator('#exact-of').isHidden(), 'a molecule: no ion to name');
  assert.deepEqual(await exactShown(page),
                   cut(stoichPrints("stoich exact C8H10N4O2 '[13C]6H12O6'").slice(0, 4)));
  await show(page, '[13C]6H12O6');
  assert.deepEqual(await exactShown(page),
                   cut(stoichPrints("stoich exact C8H10N4O2 '[13C]6H12O6'").slice(5, 9)));
  // An ion: m/z, and what it is the ion of.
  await page.getByRole('button', { name: 'C8H10N4O2' }).click();
  await settled(page);
  assert.equal(await page.inputValue('#adduct-select'), '[M+H]+');
  assert.deepEqual(await exactShown(page),
                   cut(stoichPrints("stoich exact --adduct '[M+H]+' C8H10N4O2")));
  assert.equal(await page.locator('#exact-of').innerText(),
               'C8H11N4O2+, the [M+H]⁺ ion of C8H10N4O2');
  await show(page, 'C6H12O6', '[M-H]-');
  assert.deepEqual(await exactShown(page),
                   cut(stoichPrints("stoich exact --adduct '[M-H]-' C6H12O6")));
  await context.close();
});

test('the isotope pattern: its table as stoich isotopes prints it, a stick for each peak',
     async () => {
  const { context, page } = await fresh();
  // Folded until asked for.
  assert.ok(await page.locator('#pattern-chart').isHidden());
  await page.getByText('The isotope pattern', { exact: true }).click();
  await show(page, 'C8H10N4O2');
  const printed = cut(stoichPrints('stoich isotopes C8H10N4O2'));
  printed[0] = [stoichPrints('stoich isotopes C8H10N4O2')[0]];
  assert.deepEqual(await patternShown(page), printed);
  const sticks = await page.locator('#pattern-chart line.stick').count();
  assert.equal(sticks, printed.length - 2, 'one stick a peak');
  // The tallest of each nominal mass is labelled with its mass, as the
  // table writes it; the axis marks whole masses.
  assert.deepEqual(await page.locator('#pattern-chart text.peak').allTextContents(),
                   ['194.080376', '195.083730']);
  assert.deepEqual(await page.locator('#pattern-chart text.tick').allTextContents(),
                   ['0', '50', '100', '194', '195', '196']);
  // The plot names itself and points at the table, its text alternative.
  const chart = page.locator('#pattern-chart');
  assert.equal(await chart.getAttribute('role'), 'img');
  assert.match(await page.locator('#pattern-chart-title').innerText(),
               /^Isotope pattern of C8H10N4O2: .*the table below gives every peak\.$/);
  assert.equal(await chart.getAttribute('aria-describedby'), 'pattern-table-title');
  await page.locator('#formula-panel').screenshot({ path: shot('isotopes.png') });

  // As an instrument of a resolving power of 20 000 shows a protein.
  await show(page, 'C254H377N65O75S6');
  await page.selectOption('#resolution-select', '20000');
  const protein = 'stoich isotopes --resolution 20000 C254H377N65O75S6';
  const centroided = cut(stoichPrints(protein));
  centroided[0] = [stoichPrints(protein)[0]];
  assert.deepEqual(await patternShown(page), centroided);
  assert.equal(await page.locator('#pattern-chart line.stick').count(), 16);
  // Kept in the address.
  assert.match(page.url(), /pattern=1&resolution=20000/);
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  assert.equal(await page.inputValue('#resolution-select'), '20000');
  assert.deepEqual(await patternShown(page), centroided);
  await context.close();
});

test('insulin typed key by key: a short summary said once, its pattern worked out as typing pauses',
     async () => {
  const { context, page } = await fresh();
  await page.getByText('The isotope pattern', { exact: true }).click();
  await settled(page);
  // What a screen reader hears: the panel's live regions, and each time
  // one of them changes.
  await page.evaluate(() => {
    window.said = [];
    for (const region of document.querySelectorAll('#formula-panel [aria-live]')) {
      new MutationObserver(() => window.said.push(region.textContent))
        .observe(region, { childList: true, subtree: true, characterData: true });
    }
    performance.clearMeasures('stoich-pattern');
  });
  await page.fill('#formula-input', '');
  const insulin = 'C254H377N65O75S6';
  await page.locator('#formula-input').pressSequentially(insulin);
  await settled(page);
  const [said, regions, drawn] = await page.evaluate(() => [window.said,
    [...document.querySelectorAll('#formula-panel [aria-live]')].map((r) => r.textContent),
    performance.getEntriesByName('stoich-pattern').length]);
  assert.deepEqual(regions, [`${insulin}: 5733.550 ± 0.537 g/mol`]);
  assert.deepEqual(said, [`${insulin}: 5733.550 ± 0.537 g/mol`], 'said once, when typing paused');
  assert.ok(drawn >= 1 && drawn <= insulin.length / 2, `the pattern drawn ${drawn} times`);
  assert.match(await page.locator('#pattern-table-title').getAttribute('data-ascii'),
               new RegExp(`^${insulin}: 1408 isotopologues`));
  // A pattern seen lately is shown at once, not after a pause.
  await page.keyboard.press('Backspace');
  await settled(page);
  await page.keyboard.press('6');
  const [stale, title] = await page.evaluate(() => [
    document.getElementById('pattern-result').matches('.stale'),
    document.getElementById('pattern-table-title').dataset.ascii]);
  assert.ok(!stale && title.startsWith(`${insulin}: 1408 isotopologues`), title);
  await context.close();
});

// Where each peak label of the plot overlaps a stick or another label:
// their boxes, in the drawing's units, as the browser lays them out.
const overlaps = (page) => page.evaluate(() => {
  const chart = document.getElementById('pattern-chart');
  const labels = [...chart.querySelectorAll('text.peak')].map((t) => [t.textContent, t.getBBox()]);
  const sticks = [...chart.querySelectorAll('line.stick')].map((l) =>
    ['x1', 'y1', 'y2'].map((name) => Number(l.getAttribute(name))));
  const found = [];
  labels.forEach(([text, b], i) => {
    const hit = sticks.find(([x, bottom, top]) => x >= b.x - 1 && x <= b.x + b.width + 1 &&
                                                  top < b.y + b.height && bottom > b.y);
    if (hit) found.push(`${text} over the stick at x ${hit[0].toFixed(1)}`);
    labels.slice(i + 1).forEach(([other, c]) => {
      if (b.x < c.x + c.width && c.x < b.x + b.width && b.y < c.y + c.height && c.y < b.y + b.height) {
        found.push(`${text} over ${other}`);
      }
    });
    if (b.x < 0 || b.x + b.width > 360) found.push(`${text} past the edge`);
  });
  return [labels.length, found];
});

test('peak labels stand clear of the sticks and of each other', async () => {
  const { context, page } = await fresh();
  await page.getByText('The isotope pattern', { exact: true }).click();
  for (const [formula, resolution] of [['C254H377N65O75S6', '0'], ['C254H377N65O75S6', '20000'],
                                       ['C8H10N4O2', '0'], ['C6H5Br', '0'], ['SnCl4', '0'], ['Br2', '0'],
                                       ['C530H840N150O160S5', '5000']]) {
    await page.selectOption('#resolution-select', resolution);
    await show(page, formula);
    const [count, found] = await overlaps(page);
    assert.ok(count >= 1, `${formula}: a label at least`);
    assert.deepEqual(found, [], `${formula} at ${resolution}`);
    if (formula.startsWith('C254') && resolution === '0') {
      await page.locator('#pattern-chart').screenshot({ path: shot('insulin-pattern.png') });
    }
  }
  await context.close();
});

test('no pattern to show: said in a note, the rest of the answer standing', async () => {
  const { context, page } = await fresh();
  // Tin's ten isotopes among 40 atoms: too many isotopologues to work out
  // as one types; the exact masses still shown.
  await show(page, 'Sn40');
  assert.match(await page.locator('#pattern-note').innerText(),
               /^The isotope pattern is not worked out here: it may have some [\d ]+ isotopol/);
  assert.ok(await page.locator('#pattern-result').isHidden());
  assert.equal(await page.locator('#exact-mono').innerText(), '4796.088102 u');
  await show(page, 'Og');
  assert.equal(await page.locator('#pattern-note').innerText(),
               'Og has no natural isotopic composition, and so no exact mass: name one of its ' +
               'isotopes');
  assert.ok(await page.locator('#exact-result .facts').isHidden());
  assert.equal(await page.locator('#formula-mass').innerText(), '294.000 g/mol');
  // A fault of the adduct under its choice; the molar mass stands.
  await show(page, 'SO4^2-', '');
  const mass = await page.locator('#formula-mass').innerText();
  await show(page, 'SO4^2-', '[M+H]+');
  assert.equal(await page.locator('#adduct-error .message').innerText(),
               'a formula with a charge takes no adduct: write the ion or the adduct');
  assert.equal(await page.locator('#adduct-select').getAttribute('aria-invalid'), 'true');
  assert.ok(await page.locator('#formula-result').evaluate((n) => !n.matches('.stale')));
  assert.equal(await page.locator('#formula-mass').innerText(), mass);
  await show(page, 'SO4^2-', '');
  assert.ok(await page.locator('#adduct-error').isHidden());
  await context.close();
});

test('the pattern passes the audit, light, dark and on a phone', async () => {
  for (const options of [{}, { colorScheme: 'dark' }, { viewport: { width: 390, height: 844 } }]) {
    const { context, page } = await fresh(options);
    await page.getByRole('button', { name: 'C8H10N4O2' }).click();
    await settled(page);
    assert.ok(await page.locator('#pattern-chart').isVisible());
    const [scroll, client] = await pageWidth(page);
    assert.ok(scroll <= client, `the page is ${scroll} px wide in ${client} px`);
    assert.deepEqual(await audit(page), [], `axe-core, ${JSON.stringify(options)}`);
    await context.close();
  }
  assert.deepEqual(foreign, [], 'requests outside the origin');
  assert.deepEqual(problems, [], 'errors in the page');
});
