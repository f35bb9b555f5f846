// The conformance cases under node: the same answers, byte for byte, as the
// programs' engine (the digests), the expected values, and every answered
// document valid against the chart-data schema.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import Ajv2020 from 'ajv/dist/2020.js';
import { answerOf, atPath, engineDataDir, fnv1a64, loadCases, loadScript } from './cases.mjs';

const ops = loadScript();
const ajv = new Ajv2020({ strict: false, allErrors: false });
const validate = ajv.compile(JSON.parse(readFileSync(join(engineDataDir, 'chart-schema.json'), 'utf8')));
const special = new Set(['starter_templates', 'apply_chart_defaults', 'instantiate_template', 'recipe']);
const families = ['cagrs', 'levelArrows', 'differenceArrows', 'levelLines', 'horizontalLevelLines'];

function assertValid(doc, what) {
  const ok = validate(doc);
  assert.ok(ok, `${what}: ${ajv.errorsText(validate.errors)}`);
}

for (const c of loadCases()) {
  test(c.name, () => {
    const text = answerOf(ops, c);
    assert.equal(fnv1a64(text), c.digest, `answer ${text.slice(0, 300)}`);
    const answer = JSON.parse(text);
    if (c.expect.error !== undefined) {
      assert.equal(answer.error, c.expect.error);
      return;
    }
    assert.equal(answer.error, undefined);
    if ('result' in c.expect) assert.deepEqual(answer.result, c.expect.result);
    if ('chartData' in c.expect && c.expect.chartData === null) assert.equal(answer.chartData, null);
    for (const [path, want] of Object.entries(c.expect.chart || {})) assert.deepEqual(atPath(answer.chartData, path), want, path);
    for (const path of c.expect.absent || []) assert.equal(atPath(answer.chartData, path), undefined, path);
    if (answer.chartData) {
      assertValid(answer.chartData, c.name);
      if (!special.has(c.op)) for (const f of families) assert.equal(typeof answer.chartData.annotations[f], 'object', f);
    }
    if (c.op === 'starter_templates') {
      assert.equal(answer.result.length, 44);
      for (const entry of answer.result) assertValid(entry.template_data, entry.id);
    }
  });
}
