// @vitest-environment jsdom
import { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { EditorView as View, runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { revealedOf } from "../blocks/field";
import { projectData } from "../context";
import { openReferencePopover, referencePopover } from "./reference-popover";
import { describe, expect, it, onTestFinished, vi } from "vitest";

const BIB = "@book{knuth84, author = {Donald Knuth}, title = {The TeXbook}, year = {1984}}\n";

async function open(body: string, mode: "blocks" | "visual" = "blocks") {
  const text = `\\documentclass{article}\n\\begin{document}\n${body}\n\\bibliography{refs}\n\\end{document}\n`;
  const opened = await openEditor({ "main.tex": text, "refs.bib": BIB }, mode);
  const { view } = opened.editor;
  view.focus();
  return { ...opened, view };
}

/** Types one character as the web view would: through the input handlers first. */
function typeCharacter(view: EditorView, character: string): void {
  const at = view.state.selection.main.head;
  const handled = view.state
    .facet(View.inputHandler)
    .some((handler) => handler(view, at, at, character, () => view.state.update({})));
  if (!handled)
    view.dispatch({ changes: { from: at, insert: character }, selection: { anchor: at + 1 } });
}

function key(target: Element, code: string, extra: KeyboardEventInit = {}): void {
  target.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, ...extra }));
}

const popover = (view: EditorView) => view.dom.querySelector<HTMLElement>(".cm-visual-popover");

describe("the citation popover", () => {
  it("turns an @ into the chosen citation with its note", async () => {
    const { view } = await open("As shown ");
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("shown ") + 6 } });
    await vi.waitFor(() => expect(view.state.facet(projectData).bibliography.size).toBe(1), 10_000);
    typeCharacter(view, "@");
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    const search = popover(view)!.querySelector<HTMLInputElement>(".cm-visual-search")!;
    expect(search.placeholder).toBe("Search by author, year or title");
    search.value = "texbook";
    search.dispatchEvent(new Event("input"));
    expect(popover(view)!.querySelector(".cm-visual-result-key")?.textContent).toBe("knuth84");
    key(search, "Enter");
    popover(view)!.querySelector<HTMLInputElement>(".cm-visual-note")!.value = "p. 12";
    key(search, "Enter");
    expect(view.state.doc.toString()).toContain("As shown \\cite[p. 12]{knuth84}\n");
    expect(popover(view)).toBeNull();
  });

  it("writes the source chosen, with no key pressed since, when the editor is asked", async () => {
    const { view, editor } = await open("As shown ");
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("shown ") + 6 } });
    await vi.waitFor(() => expect(view.state.facet(projectData).bibliography.size).toBe(1));
    typeCharacter(view, "@");
    await vi.waitFor(
      () => expect(popover(view)?.querySelector(".cm-visual-result")).toBeTruthy(),
      10_000,
    );
    const result = popover(view)!.querySelector(".cm-visual-result")!;
    result.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.doc.toString()).toContain("As shown @\n");

    await editor.flushPendingEdits();
    expect(view.state.doc.toString()).toContain("As shown \\cite{knuth84}\n");
  });

  it("keeps the blanks of a listed label, and takes a typed key without them", async () => {
    const { view } = await open("\\label{my fig} See ");
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("See ") + 4 } });
    await vi.waitFor(() => expect(view.state.facet(projectData).bibliography.size).toBe(1));
    typeCharacter(view, "@");
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    const search = popover(view)!.querySelector<HTMLInputElement>(".cm-visual-search")!;
    key(search, "Tab");
    expect(search.placeholder).toBe("Search labels");
    search.value = "my";
    search.dispatchEvent(new Event("input"));
    key(search, "Enter", { ctrlKey: true });
    expect(view.state.doc.toString()).toContain("See \\ref{my fig}");
  });

  it("restores the text on Escape", async () => {
    const { view } = await open("Text ");
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("Text ") + 5 } });
    await vi.waitFor(() => expect(view.state.facet(projectData).bibliography.size).toBe(1));
    const before = view.state.doc.toString();
    typeCharacter(view, "@");
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    key(popover(view)!.querySelector(".cm-visual-search")!, "Escape");
    expect(popover(view)).toBeNull();
    expect(view.state.doc.toString()).toBe(before.replace("Text ", "Text @"));
  });
});

describe("the citation popover's results", () => {
  const TEAM =
    '@article{tides, author = {M{\\"u}ller, Jo and Ada Lovelace and Ng, Li}, title = {Tides}, year = 1999}\n';

  /** Opens an insertion on the "@" typed after "See ", on the tab given. */
  async function searchFrom(tab: "cite" | "ref") {
    const text =
      "\\documentclass{article}\n\\begin{document}\nSee \n\\input{part}\n\\end{document}\n";
    const part = "\\section{Tidal \\emph{flats}}\\label{sec:flats}\n% \\label{sec:old}\n";
    const { editor, session } = await openEditor(
      { "main.tex": text, "part.tex": part, "refs.bib": BIB + TEAM },
      "blocks",
    );
    await session.buffers.load("part.tex");
    const { view } = editor;
    view.focus();
    await vi.waitFor(() => expect(session.references.bibliography.size).toBe(2));
    view.dispatch({ selection: { anchor: text.indexOf("See ") + 4 } });
    typeCharacter(view, "@");
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    const search = popover(view)!.querySelector<HTMLInputElement>(".cm-visual-search")!;
    if (tab === "ref") key(search, "Tab");
    const find = (query: string) => {
      search.value = query;
      search.dispatchEvent(new Event("input"));
      return [...popover(view)!.querySelectorAll(".cm-visual-result")].map((result) =>
        [".cm-visual-result-title", ".cm-visual-result-detail", ".cm-visual-result-key"].map(
          (part) => result.querySelector(part)?.textContent,
        ),
      );
    };
    return { find, search };
  }

  it("names a source by its authors' family names and its year, and leaves out a chosen one", async () => {
    const { find, search } = await searchFrom("cite");
    const tides = ["Tides", "Müller et al. 1999", "tides"];
    expect(find("")).toEqual([["The TeXbook", "Knuth 1984", "knuth84"], tides]);
    expect(find("lovelace 1999")).toEqual([tides]);
    find("knuth");
    key(search, "Enter");
    expect(find("")).toEqual([tides]);
  });

  it("lists the labels of another open file by kind and heading, and none in a comment", async () => {
    const { find } = await searchFrom("ref");
    const flats = ["Section, not numbered yet", "Tidal flats", "sec:flats"];
    expect(find("")).toEqual([flats]);
    expect(find("tidal")).toEqual([flats]);
    expect(find("old")).toEqual([]);
  });

  it("finds nothing, and says so, in an editor that is given no sources", () => {
    const state = EditorState.create({ doc: "See @", extensions: referencePopover() });
    const view = new View({ state, parent: document.body });
    onTestFinished(() => view.destroy());
    view.dispatch({ effects: openReferencePopover.of({ kind: "insert", from: 4, to: 5 }) });
    const empty = () => popover(view)?.querySelector(".cm-visual-empty")?.textContent;
    expect(empty()).toBe("No sources in the bibliography yet");
    key(popover(view)!.querySelector(".cm-visual-search")!, "Tab");
    expect(empty()).toBe("No labels yet");
  });
});

describe("the citation popover in Visual mode", () => {
  it("closes on Escape while the focus is in the text", async () => {
    const { view } = await open("See \\cite{knuth84} here.", "visual");
    const from = view.state.doc.toString().indexOf("\\cite");
    view.dispatch({ selection: { anchor: from, head: from + "\\cite{knuth84}".length } });
    expect(runScopeHandlers(view, new KeyboardEvent("keydown", { key: "Enter" }), "editor")).toBe(
      true,
    );
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    view.focus();
    expect(runScopeHandlers(view, new KeyboardEvent("keydown", { key: "Escape" }), "editor")).toBe(
      true,
    );
    expect(popover(view)).toBeNull();
  });
});

describe("the citation popover's reach", () => {
  it("opens on an @ before the project has any source, and says so", async () => {
    const text = "\\documentclass{article}\n\\begin{document}\nAs shown \n\\end{document}\n";
    const { editor } = await openEditor({ "main.tex": text }, "blocks");
    const { view } = editor;
    view.focus();
    view.dispatch({ selection: { anchor: text.indexOf("shown ") + 6 } });
    typeCharacter(view, "@");
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    expect(popover(view)!.querySelector(".cm-visual-empty")?.textContent).toBe(
      "No sources in the bibliography yet",
    );
  });

  it("shows the source of a citation that a drawn block hides, for Edit as LaTeX", async () => {
    const figure = [
      "\\begin{figure}",
      "\\includegraphics{a.png}",
      "\\caption{As in \\cite{knuth84}.}",
      "\\label{fig:a}",
      "\\end{figure}",
    ].join("\n");
    const { view } = await open(figure);
    const text = view.state.doc.toString();
    const from = text.indexOf("\\cite{knuth84}");
    const to = from + "\\cite{knuth84}".length;
    await vi.waitFor(() => expect(revealedOf(view.state)).toEqual([]));
    view.dispatch({ effects: openReferencePopover.of({ kind: "cite", from, to }) });
    await vi.waitFor(() => expect(popover(view)).not.toBeNull());
    popover(view)!.querySelector<HTMLButtonElement>(".cm-visual-popover-link")!.click();
    expect(popover(view)).toBeNull();
    expect(view.state.selection.main.head).toBe(to - 1);
    expect(revealedOf(view.state)).toEqual([text.indexOf("\\begin{figure}")]);
  });
});
