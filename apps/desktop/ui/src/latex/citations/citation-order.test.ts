import { describe, expect, it } from "vitest";
import { citationsInOrder, mentionsIn } from "./citation-order";

function inOrder(files: Record<string, string>, root = "main.tex"): string[] {
  return citationsInOrder(root, (path) => (path in files ? mentionsIn(files[path], root) : null));
}

describe("citations in document order", () => {
  it("reads each included file where it stands, at any depth and from the main file's folder", () => {
    const files = {
      "paper/main.tex": String.raw`\cite{a}\input{parts/one}\citep[p.~2]{b,c}\include{two}\nocite{z}`,
      "paper/parts/one.tex": String.raw`\cite{d}\input{parts/deep.tex}\cite{e}`,
      "paper/parts/deep.tex": String.raw`\textcite{f}`,
      "paper/two.tex": String.raw`\subfile{parts/one} % \cite{commented}`,
    };
    expect(inOrder(files, "paper/main.tex")).toEqual([
      "a",
      "d",
      "f",
      "e",
      "b",
      "c",
      "d",
      "f",
      "e",
      "z",
    ]);
  });

  it("passes over missing files, targets made of macros and a file that includes itself", () => {
    const files = {
      "main.tex": String.raw`\input{gone}\input{\chapters/x}\input{loop}\cite{last}`,
      "loop.tex": String.raw`\cite{l}\input{loop}\input{main}`,
    };
    expect(inOrder(files)).toEqual(["l", "last"]);
  });
});
