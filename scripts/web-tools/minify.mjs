// Minifies the page's JavaScript in place: Emscripten's loader (rappel.js) leaves its names
// long and its code uncompressed outside the optimiser's reach. Names the page shares with it
// stay: `Module` (index.html sets it up before rappel.js runs) and every property, since the
// page, the pre-js and the game's EM_ASM code reach each other through `Module['name']`.
//   node scripts/web-tools/minify.mjs FILE.js
import fs from 'node:fs';

import { minify } from 'terser';

const file = process.argv[2];
if (!file) {
  console.error('usage: node minify.mjs FILE.js');
  process.exit(2);
}
const source = fs.readFileSync(file, 'utf8');
const result = await minify(source, {
  ecma: 2020,
  toplevel: true,
  compress: { passes: 2 },
  mangle: { reserved: ['Module'] },
  format: { comments: false },
});
fs.writeFileSync(file, result.code);
console.log(`minify: ${file} ${source.length} -> ${result.code.length} bytes`);
