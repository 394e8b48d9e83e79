import { Text } from "@codemirror/state";
import paper from "@test/papers/field-notes.tex?raw";
import refs from "@test/papers/refs.bib?raw";
import { TEXT_READERS } from "@test/text-readers";
import { growthTime, type Figure } from "./runner/figure";

const SIZE = 500_000;
const GROWTH = 10;
const [preamble, body] = paper.split(/\\(?:begin|end)\{document\}/);
const PROSE = "The bar moves with the stronger current, as the notes of both seasons show.\n";
const UNCLOSED = String.raw`\section{a \cite[b \begin{figure}\newcommand{\c}{ \added{ \input{ \ifcase1 @misc{d, e={ `;

/** `piece` repeated up to `size`, as the editor hands a document's text to its readers. */
function filled(piece: string, size: number): string {
  const text = piece.repeat(Math.ceil(size / piece.length)).slice(0, size);
  // A slice of a repeated string reads slower than any text a user has: the editor joins lines.
  return Text.of(text.split("\n")).toString();
}

function thesis(size: number): string {
  return `${preamble}\\begin{document}${filled(`${body}\n${PROSE.repeat(20)}\n`, size)}`;
}

/** The readers that take a `.bib` file rather than a `.tex` one. */
const BIBTEX_READERS = new Set(["BibTeX", "entry to add"]);

export default async function* (): AsyncIterable<Figure> {
  for (const [name, read] of Object.entries(TEXT_READERS)) {
    const sound = BIBTEX_READERS.has(name) ? (size: number) => filled(refs, size) : thesis;
    const inputs = { "": sound, ", unclosed": (size: number) => filled(`${UNCLOSED}\n`, size) };
    for (const [label, make] of Object.entries(inputs)) {
      // Readers of one text share its scan, as the editor's readers of one version do: so that no
      // read finds the scan of the one before, each small read takes a text of its own.
      const small = make(SIZE / GROWTH);
      const smalls = Array.from({ length: GROWTH + 1 }, (_, index) => `${small}%${index}\n`);
      const large = make(SIZE);
      let next = 0;
      const { large: value, growth } = await growthTime(
        () => read(smalls[next++ % smalls.length]!),
        () => read(large),
        GROWTH,
      );
      yield { name: `${name}${label}: 500 KB`, value, unit: "ms", target: 50 };
      yield { name: `${name}${label}: ten times the text`, value: growth, unit: "×", target: 12 };
    }
  }
}
