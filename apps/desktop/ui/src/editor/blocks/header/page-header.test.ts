// @vitest-environment jsdom
import { Compartment, EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import { HeaderProvider } from "@/latex/header/header";
import { findMarkedBlock } from "@/latex/generated-regions";
import { emptyMeta } from "@/latex/presets/meta";
import { applyPreset } from "@/latex/presets/apply";
import { findPreset } from "@/latex/presets/presets";
import { fileSetup, projectData, startPosition } from "../../context";
import { searchClear, searchReveal } from "../../source/find/state";
import { pageHeader } from "./page-header";
import { preambleState, showPreamble } from "./visibility";

const PREAMBLE = [
  "\\documentclass{article}",
  "% Packages",
  "%%%%%%%%",
  "\\title{Tides}",
  "\\author{Ada}",
  "\\date{2024}",
].join("\n");
const BODY = "\\begin{document}\n\\maketitle\nFirst words.\n\\end{document}\n";
const DOC = `${PREAMBLE}\n${BODY}`;
const BODY_START = DOC.indexOf("\\begin{document}");

function editor(doc = DOC, path = "main.tex") {
  const setup = fileSetup.of({ path, root: "main.tex", mode: "blocks", nested: false });
  const extensions = [setup, preambleState, pageHeader()];
  const view = new EditorView({ doc, selection: { anchor: doc.indexOf("First") }, extensions });
  document.body.append(view.dom);
  onTestFinished(() => view.destroy());
  return view;
}

const header = (view: EditorView) => view.dom.querySelector(".cm-page-header");
const field = (view: EditorView, name: string) =>
  view.dom.querySelector<HTMLElement>(`.cm-page-header .cm-header-${name}`);

function commit(element: HTMLElement, text: string): void {
  element.focus();
  element.textContent = text;
  element.blur();
}

describe("the page header", () => {
  it("reads the document again for new definitions, not for a build's new numbers", () => {
    const data = new Compartment();
    const base = EditorState.create().facet(projectData);
    const setup = fileSetup.of({
      path: "main.tex",
      root: "main.tex",
      mode: "blocks",
      nested: false,
    });
    const view = new EditorView({
      doc: DOC,
      extensions: [setup, data.of(projectData.of(base)), preambleState, pageHeader()],
    });
    document.body.append(view.dom);
    onTestFinished(() => view.destroy());
    const read = vi.spyOn(HeaderProvider.prototype, "read");
    onTestFinished(() => read.mockRestore());
    const numbered = { ...base, labels: new Map([["sec:one", "1"]]) };
    view.dispatch({ effects: data.reconfigure(projectData.of(numbered)) });
    expect(read).not.toHaveBeenCalled();
    const place = { name: "place", arity: 0, body: "Kiel", path: "macros.tex", offset: 0, line: 1 };
    const definitions = new Map([["place", place]]);
    view.dispatch({ effects: data.reconfigure(projectData.of({ ...numbered, definitions })) });
    expect(read).toHaveBeenCalled();
  });

  it("stands in for the preamble of the main file only", () => {
    const view = editor();
    expect(field(view, "title")?.textContent).toBe("Tides");
    expect(field(view, "authors")?.textContent).toBe("Ada");
    expect(view.dom.textContent).not.toContain("documentclass");
    expect(header(editor(DOC, "chapter.tex"))).toBeNull();
    expect(header(editor(BODY))).toBeNull();
  });

  it("starts a file at the body's first words, and goes to the preamble on the menu's chord", () => {
    const view = editor();
    expect(view.state.facet(startPosition)(view.state)).toBe(DOC.indexOf("First"));
    field(view, "title")?.dispatchEvent(
      new KeyboardEvent("keydown", { code: "KeyE", ctrlKey: true, altKey: true, bubbles: true }),
    );
    expect(view.state.field(preambleState).shown).toBe("chosen");
    expect(view.state.selection.main.head).toBe(0);
  });

  it.each([
    ["\\begin{document}\n\\maketitle\n\nFirst words.\n\\end{document}\n", "First"],
    ["\\begin{document}\n\n\\end{document}\n", "\n\\end"],
    ["\\begin{document}\n\\end{document}\n", "\n\\end"],
  ])("puts the first cursor of %j before %j, never into the closing line", (body, before) => {
    const doc = `${PREAMBLE}\n${body}`;
    const view = editor(doc);
    expect(view.state.facet(startPosition)(view.state)).toBe(doc.indexOf(before));
  });

  it("writes a field back as the smallest change, with its line breaks as blanks", () => {
    const view = editor();
    const title = field(view, "title");
    if (!title) throw new Error("no title field");
    commit(title, "Waves   and\ntides");
    expect(view.state.doc.toString()).toBe(DOC.replace("{Tides}", "{Waves and tides}"));
  });

  it("keeps Backspace and Delete beside it from eating the preamble", () => {
    const view = editor();
    view.dispatch({ selection: { anchor: BODY_START } });
    view.dispatch({
      changes: { from: BODY_START - 1, to: BODY_START },
      userEvent: "delete.backward",
    });
    expect(view.state.doc.toString()).toBe(DOC);
    // A selection that the user made may still be deleted.
    view.dispatch({ selection: { anchor: BODY_START - 1, head: BODY_START } });
    view.dispatch({ changes: { from: BODY_START - 1, to: BODY_START }, userEvent: "delete" });
    expect(view.state.doc.length).toBe(DOC.length - 1);
  });

  it("keeps Backspace at the body's first words from eating \\maketitle behind it", () => {
    const view = editor();
    const first = DOC.indexOf("First");
    view.dispatch({ selection: { anchor: first } });
    const from = DOC.indexOf("\\maketitle");
    view.dispatch({ changes: { from, to: first }, userEvent: "delete.backward" });
    expect(view.state.doc.toString()).toBe(DOC);
  });

  it("shows the preamble with a bar back, and classes its lines", () => {
    const view = editor();
    view.dispatch({ effects: showPreamble.of("chosen") });
    expect(header(view)).toBeNull();
    expect(view.dom.querySelector(".cm-preamble-bar")?.textContent).toContain("Preamble");
    const lines = [...view.dom.querySelectorAll(".cm-preamble-line")].map((line) => line.className);
    expect(lines).toHaveLength(6);
    expect(lines[1]).toContain("cm-preamble-note");
    expect(lines[2]).toContain("cm-preamble-banner");
    expect(lines.every((line) => line.includes("cm-preamble-clip"))).toBe(true);
    view.dom.querySelector<HTMLButtonElement>(".cm-preamble-show")?.click();
    expect(header(view)).not.toBeNull();
  });

  it("gives way to the preamble's text while a merge's conflict markers lie in it", () => {
    const conflict = "<<<<<<< HEAD\n\\title{Ours}\n=======\n\\title{Theirs}\n>>>>>>> other";
    const view = editor(DOC.replace("\\title{Tides}", conflict));
    expect(header(view)).toBeNull();
    expect(view.dom.querySelector(".cm-preamble-bar")).toBeNull();
    for (const line of conflict.split("\n")) expect(view.dom.textContent).toContain(line);
    // Once the conflict is resolved, the header is back.
    const from = view.state.doc.toString().indexOf(conflict);
    view.dispatch({ changes: { from, to: from + conflict.length, insert: "\\title{Ours}" } });
    expect(field(view, "title")?.textContent).toBe("Ours");
  });

  it("opens for a search that finds something in the preamble, and closes after it", () => {
    const view = editor();
    const [reveal] = view.state.facet(searchReveal);
    const effects = reveal(view.state, { from: 30, to: 34 });
    view.dispatch({ effects, selection: { anchor: 30, head: 34 } });
    expect(view.state.field(preambleState).shown).toBe("revealed");
    for (const clear of view.state.facet(searchClear)) clear(view);
    expect(view.state.field(preambleState).shown).toBeNull();
    expect(view.state.selection.main.from).toBe(BODY_START);
    expect(reveal(view.state, { from: BODY_START + 20, to: BODY_START + 25 })).toEqual([]);
  });

  it("opens the title lines that it shows for a search that finds something in them", () => {
    const meta = { ...emptyMeta(), title: "Tides", abstract: "Sand moves." };
    const doc = applyPreset(DOC, { preset: findPreset("article")!, bibFiles: [], meta }).text;
    const region = findMarkedBlock(doc, "TITLE")!;
    const view = editor(doc);
    const marker = "%% BEGIN ORVU TITLE";
    expect(view.dom.textContent).not.toContain(marker);

    const [reveal] = view.state.facet(searchReveal);
    const match = { from: region.from + 3, to: region.from + 8 };
    view.dispatch({ effects: reveal(view.state, match), selection: { anchor: match.from } });
    expect(view.state.field(preambleState).shown).toBe("revealed");
    expect(view.dom.textContent).toContain(marker);
    // Stepping through the revealed lines keeps them open; the search's end hides them again.
    view.dispatch({ selection: { anchor: region.to - 1 } });
    expect(view.state.field(preambleState).shown).toBe("revealed");
    for (const clear of view.state.facet(searchClear)) clear(view);
    expect(view.dom.textContent).not.toContain(marker);
    expect(view.state.selection.main.from).toBe(region.to + 1);
  });
});
