// The texts of the cases: generated ones, and the project's own papers cut and spliced.

import { readFileSync } from "node:fs";
import { LatexLike } from "./latex-like";
import { mixed, Random } from "./random";

const REPOSITORY = new URL("../../", import.meta.url);

/** The real documents of the repository: test papers, the guide, the benchmark's paper. */
const PAPERS = [
  "apps/desktop/ui/test-support/papers/field-notes.tex",
  "apps/desktop/ui/test-support/papers/refs.bib",
  "apps/desktop/ui/src/shell/guide/files/main.tex",
  "apps/desktop/ui/src/shell/guide/files/refs.bib",
  "apps/desktop/ui/src/shell/guide/files/sections/figures.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/math.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/project.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/references.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/sharing.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/theorems.tex",
  "apps/desktop/ui/src/shell/guide/files/sections/writing.tex",
  "apps/desktop/ui/src/latex/listings/setup.tex",
  "bench/paper/main.tex",
  "bench/paper/refs.bib",
  "core/snippet/data/marks.tex",
];

export const CORPUS: readonly string[] = PAPERS.map((path) =>
  readFileSync(new URL(path, REPOSITORY), "utf8"),
);

/** Texts stay under this size, so that a call that takes a second on one is a hang. */
export const MOST = 20_000;

/** Every prefix of every paper, one after the other: the n-th cut of that grid. */
function gridCut(n: number): string {
  const total = CORPUS.reduce((sum, text) => sum + text.length + 1, 0);
  let at = n % total;
  for (const text of CORPUS) {
    if (at <= text.length) return text.slice(0, at);
    at -= text.length + 1;
  }
  return "";
}

function randomCut(random: Random): string {
  const text = random.pick(CORPUS);
  const from = random.chance(0.5) ? 0 : random.below(text.length);
  const to = random.between(from, text.length);
  if (random.chance(0.5)) return text.slice(from, to);
  // A stretch taken out of the middle, as a careless deletion would.
  return text.slice(0, from) + text.slice(to);
}

function spliced(random: Random): string {
  let text = random.pick(CORPUS);
  if (random.chance(0.3)) text = text + "\n" + random.pick(CORPUS);
  for (let count = random.between(1, 8); count > 0; count--) {
    const at = random.below(text.length + 1);
    switch (random.below(4)) {
      case 0:
        text = text.slice(0, at) + LatexLike.fragment(random) + text.slice(at);
        break;
      case 1:
        text = text.slice(0, at) + text.slice(Math.min(text.length, at + random.between(1, 60)));
        break;
      case 2: {
        const from = random.below(text.length + 1);
        const piece = text.slice(from, from + random.between(1, 400));
        text = text.slice(0, at) + piece + text.slice(at);
        break;
      }
      default:
        text = text.slice(0, at);
    }
  }
  if (random.chance(0.2)) text = text.replaceAll("\n", "\r\n");
  return text.slice(0, MOST);
}

/** A size between 0 and `MOST`, mostly small, since most faults show in short texts. */
function size(random: Random): number {
  return Math.floor(2 ** (random.next() * Math.log2(MOST)));
}

/** The text of case `n` of the run seeded `seed`. */
export function caseText(seed: number, n: number): string {
  const random = new Random(mixed(seed, n));
  switch (n % 4) {
    case 0:
      return new LatexLike(random, size(random)).text();
    case 1:
      return gridCut(Math.floor(n / 4));
    case 2:
      return randomCut(random);
    default:
      return spliced(random);
  }
}
