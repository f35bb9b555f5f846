// Joins the chart-operations script from manifest.txt exactly as
// assemble.cmake does for the programs.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const scriptDir = dirname(fileURLToPath(import.meta.url));

export function assemble(dir = scriptDir) {
  const lines = readFileSync(join(dir, 'manifest.txt'), 'utf8').split('\n').filter((l) => l.length > 0);
  let out = '"use strict";\n';
  for (const line of lines) {
    const parts = line.split(' ');
    if (parts[0] === 'json') {
      const text = readFileSync(join(dir, parts[2]), 'utf8').trim();
      const literal = text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\r/g, '\\r').replace(/\n/g, '\\n').replace(/\t/g, '\\t');
      out += `const ${parts[1]} = JSON.parse("${literal}");\n`;
    } else if (parts[0] === 'js') {
      out += readFileSync(join(dir, parts[1]), 'utf8');
    }
  }
  return out;
}
