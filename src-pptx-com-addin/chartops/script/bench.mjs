// The runner benchmark's calls under node, for comparison: node bench.mjs
// prints the median of each in microseconds (script load in milliseconds).
import { performance } from 'node:perf_hooks';
import vm from 'node:vm';
import { assemble } from './assemble.mjs';
import { loadScript } from './test/cases.mjs';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { engineDataDir } from './test/cases.mjs';

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function time(f, n) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    f();
    out.push(performance.now() - t0);
  }
  return median(out);
}

const text = assemble();
console.log(`script load: ${time(() => vm.runInContext(text, vm.createContext({})), 10).toFixed(1)} ms`);
const ops = loadScript();
const fixture = JSON.parse(readFileSync(join(engineDataDir, 'default-fixture.json'), 'utf8'));
const doc = fixture.document;
delete doc.id;
const style = { fontFamily: 'Georgia', title: { fontSize: 14 }, palette: ['#112233', '#445566'] };
// The runner's round trip includes writing the texts; so does this one.
const defaults = () => ops.apply('apply_chart_defaults', JSON.stringify(doc), JSON.stringify({ style }));
for (let i = 0; i < 200; i++) defaults();
console.log(`apply_chart_defaults: ${(time(defaults, 500) * 1000).toFixed(0)} us`);
const types = ['stackedBar', 'clusteredBar', 'stackedBar100', 'waterfall', 'mekko', 'barMekko', 'line', 'stackedArea',
  'stackedArea100', 'combo', 'pie', 'donut', 'scatter', 'bubble'];
for (const type of types) {
  const series = ['pie', 'donut', 'waterfall'].includes(type) ? [{ name: 'a', values: [10, 12, 9, 14] }]
    : type === 'bubble' ? [{ name: 'a', values: [1, 2, 3, 4] }, { name: 'b', values: [4, 3, 2, 1] }, { name: 'c', values: [1, 1, 2, 2] }]
      : [{ name: 'a', values: [1, 2, 3, 4] }, { name: 'b', values: [4, 3, 2, 1] }];
  const args = JSON.stringify({ type, categories: ['Q1', 'Q2', 'Q3', 'Q4'], series });
  const create = () => ops.apply('create', '{}', args);
  for (let i = 0; i < 200; i++) create();
  console.log(`create ${type}: ${(time(create, 500) * 1000).toFixed(0)} us`);
}
