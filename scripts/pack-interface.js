/**
 * Usage: node scripts/pack-interface.js OUTPUT
 *
 * Builds the interface and packs it into the one file that the executable embeds: a line of JSON
 * that says where each asset lies, then the assets, each compressed with Brotli.
 */
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { promisify } from "node:util";
import { brotliCompress, constants } from "node:zlib";
import { build } from "vite";
import { writeNotices } from "./third-party-notices.js";

// The highest qualities save a tenth of the size and take fifty times as long.
const COMPRESSION = { params: { [constants.BROTLI_PARAM_QUALITY]: 5 } };

const output = resolve(process.argv[2]);
const folder = join(dirname(output), "interface");

await build({ logLevel: "warn", build: { outDir: folder, emptyOutDir: true } });
writeNotices(folder);

const assets = await Promise.all(
  readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map(async (entry) => {
      const path = join(entry.parentPath, entry.name);
      const bytes = readFileSync(path);
      const stored = await promisify(brotliCompress)(bytes, COMPRESSION);
      return { key: `/${relative(folder, path)}`, bytes, stored };
    }),
);

const index = { assets: {}, scriptHashes: [] };
let offset = 0;
for (const { key, bytes, stored } of assets) {
  index.assets[key] = { offset, stored: stored.length, size: bytes.length };
  offset += stored.length;
  if (/\.m?js$/.test(key)) {
    index.scriptHashes.push(`'sha256-${createHash("sha256").update(bytes).digest("base64")}'`);
  }
}

const indexLine = Buffer.from(`${JSON.stringify(index)}\n`);
writeFileSync(output, Buffer.concat([indexLine, ...assets.map(({ stored }) => stored)]));
