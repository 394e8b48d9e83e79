/**
 * Writes the .deb's copyright file from third-party.json, the notices of the about view: Orvu's own
 * line, then every program, library and data set that the package carries or downloads, with its
 * licence, and the full texts of those licences once each.
 * Usage: node scripts/debian-copyright.js third-party.json > copyright
 */
import { existsSync, readFileSync } from "node:fs";

/** Licences that Debian keeps in /usr/share/common-licenses, which a copyright file names there. */
const COMMON_LICENCES = [
  [/GNU LESSER GENERAL PUBLIC LICENSE\s+Version 2\.1/, "LGPL-2.1"],
  [/GNU LESSER GENERAL PUBLIC LICENSE\s+Version 3/, "LGPL-3"],
  [/GNU GENERAL PUBLIC LICENSE\s+Version 2/, "GPL-2"],
  [/GNU GENERAL PUBLIC LICENSE\s+Version 3/, "GPL-3"],
  [/Apache License\s+Version 2\.0/, "Apache-2.0"],
  [/Mozilla Public License Version 2\.0/, "MPL-2.0"],
  [/GNU Free Documentation License\s+Version 1\.3/, "GFDL-1.3"],
];

/** The text itself, or where Debian keeps it. */
function licenceText(text) {
  for (const [words, name] of COMMON_LICENCES) {
    const file = `/usr/share/common-licenses/${name}`;
    if (words.test(text) && existsSync(file)) {
      return `On Debian systems the complete text of this licence is in ${file}.`;
    }
  }
  return text.trimEnd();
}

const notices = JSON.parse(readFileSync(process.argv[2], "utf8"));
const groups = [
  ["Programs that Orvu runs", notices.programs],
  ["Libraries of the interface, built into the program", notices.interface],
  ["System libraries that the program links", notices.core],
  ["Fonts, dictionaries and other data", notices.data],
];

const lines = ["Orvu", "", "Copyright 2026 the Orvu authors.", ""];
for (const [heading, entries] of groups) {
  lines.push(heading, "=".repeat(heading.length), "");
  for (const entry of entries) {
    const by = entry.authors ? `, by ${entry.authors}` : "";
    lines.push(`${entry.name} ${entry.version}: ${entry.licence}${by}`);
    if (entry.source) lines.push(`  Source: ${entry.source}`);
    else if (entry.url) lines.push(`  ${entry.url}`);
  }
  lines.push("");
}
lines.push("Licence texts", "=============", "");
for (const text of new Set(Object.values(notices.texts).map(licenceText))) {
  lines.push(text, "", "-----", "");
}
process.stdout.write(lines.join("\n"));
