// Going from panel to panel: the menu above them brings each panel's
// heading into view and the focus to it, by pointer and by keyboard, on a
// wide screen and on a phone, and leaves the address, which holds the
// fields, as it was.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { audit, session, settled } from './harness.mjs';

const shared = session();

for (const [name, viewport] of [['a wide screen', { width: 1366, height: 900 }],
                                ['a phone', { width: 390, height: 844 }]]) {
  test(`the menu goes to each panel, on ${name}`, async () => {
    const { context, page } = await shared.fresh({ viewport });
    await settled(page);
    const address = page.url();
    for (const [link, heading] of [['Mass', 'mass-title'], ['Equation', 'equation-title'],
                                   ['Formula', 'formula-title']]) {
      await page.locator('#jump').getByRole('link', { name: link }).click();
      // At the top, or as near as the end of the page lets it come.
      const [top, bottom, room] = await page.locator(`#${heading}`).evaluate((h) => {
        const box = h.getBoundingClientRect();
        const end = document.documentElement.scrollHeight - window.innerHeight - window.scrollY;
        return [box.top, box.bottom, end];
      });
      assert.ok(top > -1 && bottom <= viewport.height, `${link}: its heading at ${top} px`);
      assert.ok(top < 80 || room < 1, `${link}: at ${top} px with ${room} px of page below`);
      assert.equal(await page.evaluate(() => document.activeElement.id), heading);
    }
    // By keyboard: the focus on a link, Enter.
    await page.locator('#jump').getByRole('link', { name: 'Solution' }).focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'solution-title');
    assert.equal(page.url(), address, 'the address keeps the fields');
    assert.deepEqual(await audit(page), []);
    await context.close();
  });
}

// A long equation on a phone wraps between its terms, never between a
// coefficient and its species.
test('on a phone, a coefficient stays on the line of its species', async () => {
  const { context, page } = await shared.fresh({ viewport: { width: 390, height: 844 } });
  await page.fill('#equation-input', 'K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + ' +
                  'HNO3 + CO2 + H2O');
  await settled(page);
  const parted = await page.locator('#equation-balanced').evaluate((output) => {
    const glyphs = [];
    const walker = document.createTreeWalker(output, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.length; i += 1) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        glyphs.push({ c: node.data[i], top: range.getBoundingClientRect().top });
      }
    }
    const lines = new Set(glyphs.map((g) => g.top)).size;
    const text = glyphs.map((g) => g.c).join('');
    const faults = [];
    for (const m of text.matchAll(/(?:^|\s)(\d+)\s(?=\S)/g)) {
      const digit = m.index + m[0].length - 2;
      if (glyphs[digit].top !== glyphs[digit + 2].top) faults.push(m[1]);
    }
    return { lines, faults };
  });
  assert.ok(parted.lines > 1, 'the equation wraps on a phone');
  assert.deepEqual(parted.faults, [], 'coefficients parted from their species');
  await context.close();
});

test('the menu made no request elsewhere and no error', () => {
  assert.deepEqual(shared.foreign, []);
  assert.deepEqual(shared.problems, []);
});
