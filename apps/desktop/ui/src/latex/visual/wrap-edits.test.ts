import { describe, expect, it } from "vitest";
import { applyChanges } from "../scan/changes";
import { balancedCopy, keepMarkup, type Wrap } from "./wrap-edits";

const tex = String.raw;

/** The wraps of the `\textbf{…}` and `\emph{…}` commands in `text`. */
function wrapsOf(text: string): Wrap[] {
  return [...text.matchAll(/\\(?:textbf|emph)\{([^{}]*)\}/g)].map((found) => {
    const from = found.index ?? 0;
    const contentFrom = text.indexOf("{", from) + 1;
    return {
      from,
      to: from + found[0].length,
      contentFrom,
      contentTo: contentFrom + found[1].length,
    };
  });
}

/** Replaces the stretch between the two "|" by `insert`, as a selection typed over would. */
function typeOver(marked: string, insert: string): string | null {
  const from = marked.indexOf("|");
  const to = marked.indexOf("|", from + 1) - 1;
  const text = marked.replaceAll("|", "");
  const kept = keepMarkup(wrapsOf(text), { from, to, insert });
  return kept && applyChanges(text, kept.changes);
}

describe("typing where the markup is hidden", () => {
  it.each([
    [tex`A \textbf{bo|ld} pla|in.`, "X", tex`A \textbf{boX}in.`],
    [tex`A |plain \textbf{bo|ld}.`, "X", tex`A X\textbf{ld}.`],
    [tex`A \textbf{|bold} pl|ain.`, "", tex`A \textbf{}ain.`],
    [tex`A \textbf{bo|ld}|.`, "", tex`A \textbf{bo}.`],
  ])("%s with %j", (marked, insert, expected) => {
    expect(typeOver(marked, insert)).toBe(expected);
  });

  it("leaves changes alone that take a wrap whole or stay in its content", () => {
    expect(typeOver(tex`A |\textbf{bold}| b.`, "X")).toBeNull();
    expect(typeOver(tex`A \textbf{b|ol|d} b.`, "X")).toBeNull();
  });
});

describe("copying where the markup is hidden", () => {
  const text = tex`Some \emph{slanted \textbf{bold} words} here.`;
  const wrapAround = (command: string, content: string): Wrap => {
    const from = text.indexOf(command);
    const contentFrom = from + command.length;
    return {
      from,
      to: contentFrom + content.length + 1,
      contentFrom,
      contentTo: contentFrom + content.length,
    };
  };
  const wraps = [
    wrapAround("\\emph{", "slanted \\textbf{bold} words"),
    wrapAround("\\textbf{", "bold"),
  ];

  it("balances a copy that starts inside a wrap and leaves it", () => {
    const from = text.indexOf("words");
    expect(balancedCopy(text, wraps, { from, to: text.indexOf("here") })).toBe(tex`\emph{words} `);
  });

  it("balances a copy that enters a wrap and ends inside", () => {
    const to = text.indexOf("bold") + 2;
    expect(balancedCopy(text, wraps, { from: text.indexOf("Some"), to })).toBe(
      tex`Some \emph{slanted \textbf{bo}}`,
    );
  });
});
