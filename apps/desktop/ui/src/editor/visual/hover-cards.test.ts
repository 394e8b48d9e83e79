// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { describe, expect, it, vi } from "vitest";
import type { VisualItem } from "@/latex/visual/items";
import { projectData } from "../context";
import { cardAt, cardOf } from "./hover-cards";
import { itemsOf } from "./visual-items";

const TEXT = String.raw`\documentclass{article}
\newcommand{\me}{Ada}
\begin{document}
By \me{}, see \cite{knuth84,nobody}\footnote{After \emph{the} moon.} and \href{https://example.org}{a site}.
\bibliography{refs}
\end{document}
`;
const BIB = "@book{knuth84, author = {Donald Knuth}, title = {The TeXbook}, year = {1984}}\n";

describe("the hover cards of visual mode", () => {
  it("tell what a citation cites, where a macro is defined, and what a footnote and a link say", async () => {
    const { editor } = await openEditor({ "main.tex": TEXT, "refs.bib": BIB }, "visual");
    const { state } = editor.view;
    await vi.waitFor(() => {
      const data = editor.view.state.facet(projectData);
      expect(data.bibliography.size + Number(data.definitions.has("me"))).toBe(2);
    });
    const cards = itemsOf(editor.view.state)
      .map((item: VisualItem) => cardOf(editor.view.state, item))
      .filter(Boolean);
    expect(cards).toEqual([
      {
        label: "\\me",
        texts: ["main.tex:2"],
        hint: "Click to edit · Ctrl-click to open the definition",
      },
      {
        label: "Citations",
        texts: [
          "knuth84, nobody",
          "Donald Knuth 1984 · The TeXbook",
          "nobody · not in the bibliography",
        ],
      },
      { label: "Footnote 1", texts: ["After the moon."] },
      { label: "Link", texts: ["a site", "https://example.org"] },
    ]);
    expect(state.doc.toString()).toBe(TEXT);
  });
});

describe("the hover cards of Blocks mode", () => {
  const text = String.raw`\documentclass{article}
\newcommand{\me}{Ada}
\newcommand{\term}[1]{\textbf{#1}}
\newcommand{\none}{}
\begin{document}
By \me{}, a \term{tide}, \cite{knuth84}\footnote{A note.}. \none{} here.
\end{document}
`;
  const body = text.indexOf("By");
  const at = (piece: string, offset = 1) => text.indexOf(piece, body) + offset;

  it("tell where a macro is defined, whether its value is empty, and what a citation cites, and not over a footnote's source", async () => {
    const { editor } = await openEditor({ "main.tex": text, "refs.bib": BIB }, "blocks");
    await vi.waitFor(() =>
      expect(editor.view.state.facet(projectData).definitions.has("term")).toBe(true),
    );
    const { state } = editor.view;
    const card = (position: number) => cardAt(state, position, true)?.card ?? null;
    expect(card(at("\\me"))).toEqual({
      label: "\\me",
      texts: ["main.tex:2"],
      hint: "Click to edit · Ctrl-click to open the definition",
    });
    expect(card(at("tide", 2))).toEqual({
      label: "\\term",
      texts: ["main.tex:3"],
      hint: "Click for details · Ctrl-click to open the definition",
    });
    expect(card(at("\\none"))).toEqual({
      label: "\\none",
      texts: ["main.tex:4 · empty"],
      hint: "Click to edit · Ctrl-click to open the definition",
    });
    expect(card(at("\\cite"))).toMatchObject({
      label: "Citation",
      hint: "Double-click to edit the source",
    });
    expect(card(at("A note"))).toBeNull();
  });

  it("name an acronym by its source, with its long form and place, or say it has none", async () => {
    const acronyms = String.raw`\documentclass{article}
\usepackage{acronym}
\newacronym{tls}{TLS}{Transport Layer Security}
\begin{document}
We use \ac{tls} and \acs{ssh}.
\end{document}
`;
    const { editor } = await openEditor({ "main.tex": acronyms }, "blocks");
    await vi.waitFor(() =>
      expect(editor.view.state.facet(projectData).acronyms.has("tls")).toBe(true),
    );
    const card = (piece: string) =>
      cardAt(editor.view.state, acronyms.indexOf(piece) + 1, true)?.card ?? null;
    expect(card("\\ac{tls}")).toEqual({
      label: "\\ac{tls}",
      texts: ["Transport Layer Security", "main.tex:3"],
    });
    expect(card("\\acs{ssh}")).toEqual({
      label: "\\acs{ssh}",
      texts: ["no acronym with this key"],
    });
  });

  it("leave a piece alone while the cursor is inside its source", async () => {
    const { editor } = await openEditor({ "main.tex": text }, "blocks");
    editor.view.dispatch({ selection: { anchor: at("\\cite", 3) } });
    expect(cardAt(editor.view.state, at("\\cite", 3), true)).toBeNull();
    expect(cardAt(editor.view.state, at("\\cite", 3), false)).not.toBeNull();
  });
});
