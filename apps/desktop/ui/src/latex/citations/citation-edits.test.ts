import { describe, expect, it } from "vitest";
import { applyChanges } from "../scan/changes";
import { editCitation, insertCitation, typedKey, type WrittenCitation } from "./citation-edits";

const tex = String.raw;

/** The citation in `text` that starts at its first backslash. */
function written(text: string): WrittenCitation {
  const from = text.indexOf("\\");
  const open = text.indexOf("{", from);
  const close = text.indexOf("}", open);
  const notes = [...text.slice(from, open).matchAll(/\[([^\]]*)\]/g)].map((found) => ({
    from: from + (found.index ?? 0) + 1,
    to: from + (found.index ?? 0) + 1 + found[1].length,
  }));
  const keys = text.slice(open + 1, close).split(",");
  return { from, to: close + 1, contentFrom: open + 1, contentTo: close, keys, notes };
}

describe("the citation popover's edits", () => {
  it("writes the command the document uses most, with the note and the keys", () => {
    const text = tex`As \citep{x} and \citep{y} but \cite{z}; now @ here.`;
    const at = text.indexOf("@");
    const result = applyChanges(text, insertCitation(text, at, "cite", ["a", "b"], "p. 12"));
    expect(result).toBe(tex`As \citep{x} and \citep{y} but \cite{z}; now \citep[p. 12]{a,b} here.`);
    expect(applyChanges("@", insertCitation("@", 0, "ref", ["fig:one"], ""))).toBe(
      tex`\ref{fig:one}`,
    );
  });

  it.each([
    [tex`See \cite{a}.`, ["a", "b"], "", tex`See \cite{a,b}.`],
    [tex`See \cite{a}.`, ["a"], "p. 3", tex`See \cite[p. 3]{a}.`],
    [tex`See \cite[p. 3]{a}.`, ["a"], "", tex`See \cite{a}.`],
    [tex`See \cite[see][p. 3]{a}.`, ["a"], "", tex`See \cite[see][]{a}.`],
    [tex`See \cite[see][p. 3]{a}.`, ["a"], "ch. 2", tex`See \cite[see][ch. 2]{a}.`],
    [tex`See \cite{a}.`, [], "", tex`See .`],
  ])("edits %s", (text, keys, note, expected) => {
    expect(applyChanges(text, editCitation(text, written(text), keys, note))).toBe(expected);
  });

  it("adds no note to a command that takes none", () => {
    const text = tex`See \mycite{a}.`;
    expect(editCitation(text, written(text), ["a"], "p. 3", false)).toEqual([]);
  });

  it("strips what can't be in a key from typed text only", () => {
    expect(typedKey(" knuth, {84} ")).toBe("knuth84");
  });
});
