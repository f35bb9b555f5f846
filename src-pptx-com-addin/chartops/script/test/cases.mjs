// Runs the chart-operations script in node the way the programs run it: one
// context, the joined script evaluated once, apply called with JSON texts.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import { assemble, scriptDir } from '../assemble.mjs';

export const chartopsDir = join(scriptDir, '..');
export const engineDataDir = join(chartopsDir, '..', 'engine', 'data');

export function loadScript() {
  const context = vm.createContext({});
  vm.runInContext(assemble(), context, { filename: 'chartops.js' });
  return context.plvChartOps;
}

export function templateDocument(type) {
  const doc = JSON.parse(readFileSync(join(engineDataDir, `template-${type}.json`), 'utf8'));
  delete doc.id;
  return doc;
}

// The chart document of a case: inline, or "template:<type>".
export function chartOf(spec) {
  if (typeof spec === 'string' && spec.startsWith('template:')) return templateDocument(spec.slice(9));
  return spec;
}

// FNV-1a 64 of the answer's UTF-8 bytes, as 16 hex digits.
export function fnv1a64(text) {
  let h = 14695981039346656037n;
  for (const byte of Buffer.from(text, 'utf8')) {
    h ^= BigInt(byte);
    h = (h * 1099511628211n) & 0xffffffffffffffffn;
  }
  return h.toString(16).padStart(16, '0');
}

export function atPath(root, path) {
  let v = root;
  for (const key of path.split('.')) {
    if (v === null || typeof v !== 'object') return undefined;
    if (Array.isArray(v)) {
      if (!/^\d+$/.test(key)) return undefined;
      v = v[Number(key)];
    } else {
      if (!Object.prototype.hasOwnProperty.call(v, key)) return undefined;
      v = v[key];
    }
  }
  return v;
}

export const casesPath = join(chartopsDir, 'tests', 'data', 'conformance.json');

export function loadCases() {
  return JSON.parse(readFileSync(casesPath, 'utf8'));
}

// JSON text with object members in ascending key order, as the programs'
// JSON values write it.
export function sortedJson(v) {
  if (Array.isArray(v)) return `[${v.map(sortedJson).join(',')}]`;
  if (v !== null && typeof v === 'object') {
    const keys = Object.keys(v).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
    return `{${keys.map((k) => `${JSON.stringify(k)}:${sortedJson(v[k])}`).join(',')}}`;
  }
  return JSON.stringify(v);
}

export function answerOf(ops, c) {
  const args = [c.op, sortedJson(chartOf(c.chart)), sortedJson(c.args)];
  if (c.seed !== undefined) args.push(c.seed);
  return ops.apply(...args);
}
