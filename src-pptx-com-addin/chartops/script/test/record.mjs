// Writes the digest of every case's answer into the case file. Run it after a
// deliberate change of the script, then review the diff of the case file.
import { writeFileSync } from 'node:fs';
import { answerOf, casesPath, fnv1a64, loadCases, loadScript } from './cases.mjs';

const ops = loadScript();
const cases = loadCases();
for (const c of cases) c.digest = fnv1a64(answerOf(ops, c));
writeFileSync(casesPath, JSON.stringify(cases, null, 1) + '\n');
console.log(`${cases.length} digests written`);
