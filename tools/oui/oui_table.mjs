// Converts the IEEE registries as the npm package oui-data publishes them (index.json: prefix ->
// "Organisation\nAddress lines...") into the manufacturer table the program embeds: the 24-bit
// (MA-L) prefixes only, one line each, six upper-case hexadecimal digits, "|", the organisation
// name as UTF-8, CR LF; sorted by prefix, no header, no blank line.
// Usage: node oui_table.mjs INDEX_JSON OUTPUT
import { readFileSync, writeFileSync, renameSync } from "node:fs";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: node oui_table.mjs INDEX_JSON OUTPUT");
  process.exit(2);
}

const registry = JSON.parse(readFileSync(input, "utf8"));
const lines = [];
for (const [prefix, entry] of Object.entries(registry)) {
  // MA-M (7 digits) and MA-S (9 digits) blocks sit under MA-L prefixes of the registration
  // authority itself; the table knows 24-bit prefixes only.
  if (!/^[0-9A-Fa-f]{6}$/.test(prefix)) continue;
  const name = String(entry).split("\n")[0].trim();
  // The loader splits at the first "|" and at line ends: such a name would be misread.
  if (name === "" || name.includes("|") || /[\u0000-\u001f\u007f]/.test(name)) {
    console.error(`oui_table: unusable name for ${prefix}: ${JSON.stringify(entry)}`);
    process.exit(1);
  }
  lines.push(`${prefix.toUpperCase()}|${name}\r\n`);
}
if (lines.length === 0) {
  console.error(`oui_table: no 24-bit prefix in ${input}`);
  process.exit(1);
}
lines.sort();
writeFileSync(`${output}.tmp`, lines.join(""), "utf8");
renameSync(`${output}.tmp`, output);
console.log(`${output}: ${lines.length} prefixes`);
