// What a student sees on a phone, 390 px wide: the place of a fault in a
// long text in view, and the yield table's numbers beside their species.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { audit, session, settled, shot } from './harness.mjs';

const shared = session();
const phone = { viewport: { width: 390, height: 844 } };

// The marked character of a field's fault and the caret under it: their
// boxes against the window's width, and whether the caret stands under
// the mark.
const caretPlace = (page, box) => page.locator(`${box} pre.caret`).evaluate((pre) => {
  const mark = pre.querySelector('mark').getBoundingClientRect();
  const frame = pre.getBoundingClientRect();
  const column = [...pre.firstChild.textContent].length;
  return { markLeft: mark.left, markRight: mark.right, frameLeft: frame.left,
           frameRight: frame.right, window: window.innerWidth,
           under: pre.textContent.split('\n')[1].indexOf('^') === column };
});

test('on a phone, the fault of a long equation and of the amounts is marked in view', async () => {
  const { context, page } = await shared.fresh(phone);
  const cases = [
    ['#equation-input', '#equation-error',
     'K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O + Qq', 'Q'],
    ['#equation-input', '#equation-error',
     'Qq + K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O', 'Q'],
    ['#equation-input', '#equation-error',
     'K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + Qq + MnSO4 + HNO3 + CO2 + H2O', 'Q'],
  ];
  for (const [field, box, text, marked] of cases) {
    await page.fill('#amounts-input', '');
    await page.fill(field, text);
    await page.locator(field).press('Enter');
    await settled(page);
    assert.equal(await page.locator(`${box} mark`).innerText(), marked);
    const p = await caretPlace(page, box);
    assert.ok(p.markLeft >= p.frameLeft && p.markRight <= p.frameRight && p.frameRight <= p.window,
              `${text}: the mark at ${p.markLeft}-${p.markRight} px, its box ${p.frameLeft}-` +
              `${p.frameRight} px, the window ${p.window} px`);
    assert.ok(p.under, `${text}: the caret under the mark`);
  }
  await page.locator('#equation-panel').screenshot({ path: shot('phone-equation-fault.png') });
  assert.deepEqual(await audit(page), []);
  await context.close();
});

test('on a phone, the yield table\'s moles and grams in view, each coefficient by its species',
     async () => {
  const { context, page } = await shared.fresh(phone);
  for (const [equation, amounts] of [
    ['C3H8 + O2 -> CO2 + H2O', 'C3H8=10g O2=20g'],
    ['K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O', 'KMnO4=1.5g'],
    ['C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l)', 'C3H8=2.7L@SATP']]) {
    await page.fill('#equation-input', equation);
    await page.fill('#amounts-input', amounts);
    await settled(page);
    const [out, header] = await page.locator('#yield-table').evaluate((table) => {
      const names = [...table.tHead.rows[0].cells].map((c) => c.textContent);
      const wanted = names.map((n, i) => (/^(moles|grams|mass)/.test(n) ? i : -1))
        .filter((i) => i >= 0);
      const off = [];
      for (const row of table.tBodies[0].rows) {
        for (const i of [0, ...wanted]) {
          const box = row.cells[i].getBoundingClientRect();
          if (box.left < 0 || box.right > window.innerWidth) {
            off.push(`${row.cells[0].textContent} ${names[i]} at ${box.left}-${box.right} px`);
          }
        }
      }
      return [off, names];
    });
    assert.ok(header.some((n) => /^moles/.test(n)), header.join(' '));
    assert.deepEqual(out, [], equation);
    // A coefficient and the first letter of its species on one line.
    const apart = await page.locator('#equation-balanced').evaluate((out) => {
      const found = [];
      const walker = document.createTreeWalker(out, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const m of node.textContent.matchAll(/(?:^|[+>→] )(\d+)[ \u00a0]\S/g)) {
          const range = document.createRange();
          const start = m.index + m[0].length - m[1].length - 2;
          range.setStart(node, start);
          range.setEnd(node, m.index + m[0].length);
          const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          if (tops.size > 1) found.push(m[0]);
        }
      }
      return found;
    });
    assert.deepEqual(apart, [], `${equation}: coefficients apart from their species`);
  }
  await page.locator('#equation-panel').screenshot({ path: shot('phone-yield.png') });
  assert.deepEqual(await audit(page), []);
  await context.close();
});

test('the phone made no request elsewhere and no error', () => {
  assert.deepEqual(shared.foreign, []);
  assert.deepEqual(shared.problems, []);
});
