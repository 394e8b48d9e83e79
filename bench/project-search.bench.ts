import paper from "@test/papers/field-notes.tex?raw";
import { searchProject } from "@/latex/project-search";
import { EMPTY_SEARCH } from "@/latex/search";
import { medianTime, type Figure } from "./runner/figure";

const FILES = 200;
const TOTAL = 5_000_000;

function files(): { path: string; text: string }[] {
  const size = TOTAL / FILES;
  const text = paper.repeat(Math.ceil(size / paper.length)).slice(0, size);
  return Array.from({ length: FILES }, (_, index) => ({ path: `part-${index}.tex`, text }));
}

export default async function* (): AsyncIterable<Figure> {
  const project = files();
  const searches = {
    "a word": { ...EMPTY_SEARCH, search: "current" },
    "a whole word, case kept": {
      ...EMPTY_SEARCH,
      search: "The",
      caseSensitive: true,
      wholeWord: true,
    },
    "a regular expression": {
      ...EMPTY_SEARCH,
      search: String.raw`\\(?:emph|textit)\{\w+\}`,
      regexp: true,
    },
  };
  for (const [label, spec] of Object.entries(searches)) {
    const value = await medianTime(() => searchProject(project, spec), 5);
    yield { name: `Project search for ${label}: 200 files, 5 MB`, value, unit: "ms", target: 300 };
  }
}
