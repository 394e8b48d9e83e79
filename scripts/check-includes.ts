/** Fails when a C++ folder includes from a layer above it, or when folders include in a circle. */
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";

/** The folders that include paths start from. */
const ROOTS = ["core", "apps/desktop"];

/** From the bottom up; every folder that is not named is a feature of the core. */
const LAYERS = [
  ["base"],
  ["platform"],
  ["project", "io"],
  ["feature"],
  ["commands"],
  ["shell"],
  [""],
];

const TOOLKIT_HEADER = /^(gtk|gdk|webkit2)\//;

const layerOf = (area: string) =>
  LAYERS.findIndex((areas) => areas.includes(LAYERS.flat().includes(area) ? area : "feature"));

/** The first folder below its root; empty for a file in the root itself. */
function areaOf(file: string): string {
  const root = ROOTS.find((folder) => file.startsWith(`${folder}/`)) ?? "";
  const parts = file.slice(root.length + 1).split("/");
  return parts.length > 1 ? parts[0] : "";
}

function shippedSources(): string[] {
  return ROOTS.flatMap((root) =>
    readdirSync(root, { recursive: true, encoding: "utf8" }).map((path) => join(root, path)),
  ).filter((path) => /\.(cpp|h)$/.test(path) && !/_test\b|_test_|\/testing\//.test(path));
}

function includesOf(file: string): string[] {
  const lines = readFileSync(file, "utf8").matchAll(/^#include ["<](.+?)[">]/gm);
  return [...lines].map(([, header]) => header);
}

function findHeader(header: string, from: string): string | undefined {
  const candidates = [dirname(from), ".", ...ROOTS].map((folder) => join(folder, header));
  return candidates.find((path) => path.endsWith(".h") && existsSync(path));
}

function findCircle(uses: Map<string, Set<string>>, trail: string[]): string[] | undefined {
  for (const next of uses.get(trail[trail.length - 1]) ?? []) {
    if (next === trail[0]) return [...trail, next];
    const circle = trail.includes(next) ? undefined : findCircle(uses, [...trail, next]);
    if (circle) return circle;
  }
}

const faults: string[] = [];
const uses = new Map<string, Set<string>>();

for (const file of shippedSources()) {
  const area = areaOf(file);
  for (const header of includesOf(file)) {
    if (TOOLKIT_HEADER.test(header) && area !== "shell") {
      faults.push(`${file} includes ${header}, which only the shell may`);
    }
    const path = findHeader(header, file);
    if (!path || areaOf(path) === area) continue;
    if (layerOf(areaOf(path)) > layerOf(area)) faults.push(`${file} includes ${header} from above`);
    else uses.set(area, (uses.get(area) ?? new Set<string>()).add(areaOf(path)));
  }
}

for (const area of uses.keys()) {
  const circle = findCircle(uses, [area]);
  if (circle) faults.push(`Folders include each other in a circle: ${circle.join(" → ")}`);
}

for (const fault of faults) console.error(fault);
process.exit(faults.length > 0 ? 1 : 0);
