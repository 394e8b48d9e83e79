import paper from "@test/papers/field-notes.tex?raw";

const SENTENCE = "A sentence of prose with a formula $a^2 + b^2$ and a reference \\ref{eq:a}.\n";

/** A paper of about `lines` lines: one preamble, then its first section again and again. */
export function longDocument(lines: number): string {
  const preamble = paper.slice(0, paper.indexOf("\\section"));
  const section = `${SENTENCE.repeat(12)}\n${paper.slice(preamble.length, paper.indexOf("\\newpage"))}`;
  return preamble + section.repeat(lines / section.split("\n").length);
}
