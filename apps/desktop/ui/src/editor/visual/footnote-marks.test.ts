// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { flushSync } from "svelte";
import { describe, expect, it, vi } from "vitest";
import { itemsOf } from "./visual-items";

const tex = String.raw;

describe("the footnote marks of a file that the main file reads", () => {
  const main = tex`\documentclass{article}
\begin{document}
One\footnote{a} two\footnote{b}.
\input{tides}
\end{document}
`;
  const tides = tex`Ebb\footnote{d} and flow\footnote{e}.
`;

  it("go on from the main file's footnotes before it, and follow a note added there", async () => {
    const { editor } = await openEditor({ "main.tex": main, "tides.tex": tides }, "visual");
    const numbers = () =>
      itemsOf(editor.view.state).flatMap((item) => (item.kind === "footnote" ? [item.number] : []));
    await editor.open("tides.tex");
    flushSync();
    await vi.waitFor(() => expect(numbers()).toEqual([3, 4]));
    await editor.open("main.tex");
    flushSync();
    const at = main.indexOf(" two");
    editor.dispatch(() => ({ changes: { from: at, insert: tex`\footnote{z}` } }));
    await vi.waitFor(() => expect(numbers()).toEqual([1, 2, 3]));
    await editor.open("tides.tex");
    flushSync();
    await vi.waitFor(() => expect(numbers()).toEqual([4, 5]));
  });
});
