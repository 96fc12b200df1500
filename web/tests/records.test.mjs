// What the page's bindings hand to JavaScript as an answer's `record`: the
// values of stoich's JSON for the same question, key for key and in order,
// as the documentation's examples show it (harness.mjs, stoichPrints);
// "input" and "weights" are the calculator's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, stoichPrints } from './harness.mjs';

const { fresh } = session();

function printed(command) {
  const json = JSON.parse(stoichPrints(command).join('\n'));
  delete json.input;
  delete json.weights;
  return json;
}

test('an answer\'s record is what stoich --json says', async () => {
  const { context, page } = await fresh();
  const records = await page.evaluate(async () => {
    const stoich = await (await import('./stoich.js')).default();
    return [stoich.solution('NaCl 5.844g 500mL', false, 'standard', false).record,
            stoich.formulas('180.0634', 'C0-12H0-30O0-6', '', 5, '').record];
  });
  const want = [printed('stoich solution --json NaCl 5.844g 500mL'),
                printed('stoich formulas --json --elements C0-12H0-30O0-6 180.0634')];
  for (let i = 0; i < want.length; i += 1) {
    assert.deepEqual(records[i], want[i]);
    assert.deepEqual(Object.keys(records[i]), Object.keys(want[i]));
  }
  await context.close();
});
