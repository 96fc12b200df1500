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

test('the menu made no request elsewhere and no error', () => {
  assert.deepEqual(shared.foreign, []);
  assert.deepEqual(shared.problems, []);
});
