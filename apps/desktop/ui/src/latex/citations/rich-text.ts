export interface Run {
  text: string;
  italic?: true;
}

export type RichText = Run[];

/** A full stop, unless the text before it already ends a sentence. */
export const STOP = { stop: true } as const;

/** What rich text is put together from. `value && [...]` writes a piece only when there is a value. */
export type Piece = string | false | Run | typeof STOP | readonly Piece[];

export const italic = (text: string): Run => ({ text, italic: true });

export const endsSentence = (text: string) => /[.?!]$/.test(text);

function appendRun(runs: RichText, run: Run): void {
  const last = runs.at(-1);
  if (last && last.italic === run.italic) last.text += run.text;
  else if (run.text) runs.push({ ...run });
}

function appendStop(runs: RichText): void {
  const written = runs.reduce((text, run) => text + run.text, "").trimEnd();
  if (written && !endsSentence(written)) appendRun(runs, { text: "." });
}

function append(runs: RichText, piece: Piece): void {
  if (!piece) return;
  if (typeof piece === "string") appendRun(runs, { text: piece });
  else if ("stop" in piece) appendStop(runs);
  else if ("text" in piece) appendRun(runs, piece);
  else for (const inner of piece) append(runs, inner);
}

export function richText(pieces: Piece): RichText {
  const runs: RichText = [];
  append(runs, pieces);
  runs.forEach((run, index) => {
    run.text = run.text.replace(/\s+/g, " ");
    if (index === 0) run.text = run.text.trimStart();
    if (index === runs.length - 1) run.text = run.text.trimEnd();
  });
  return runs.filter((run) => run.text);
}
