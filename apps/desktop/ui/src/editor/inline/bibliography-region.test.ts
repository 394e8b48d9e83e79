// @vitest-environment jsdom
import { deleteCharBackward } from "@codemirror/commands";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { writeMarkedBlock } from "@/latex/generated-regions";

const REGION = writeMarkedBlock(
  "BIBLIOGRAPHY",
  "\\bibliographystyle{plain}\n\\bibliography{refs}\n",
).trimEnd();

const MAIN = [
  "\\documentclass{article}",
  "\\begin{document}",
  "As \\cite{ada} shows.",
  "",
  REGION,
  "After the list.",
  "\\end{document}",
  "",
].join("\n");

const BIB = "@book{ada,\n  author = {Ada Lovelace},\n  title = {Notes},\n  year = {1843}\n}\n";

const list = () => document.querySelector<HTMLElement>(".cm-references");

async function open(files: Record<string, string>) {
  const opened = await openEditor(files, "blocks");
  await expect.poll(list).toBeTruthy();
  return opened;
}

describe("the generated bibliography region", () => {
  it("shows as the references list in place of its lines, markers and all", async () => {
    const { editor } = await open({ "main.tex": MAIN, "refs.bib": BIB });
    const lines = [...document.querySelectorAll(".cm-line")].map((line) => line.textContent);
    expect(lines.some((line) => line?.includes("ORVU") || line?.includes("\\bibliography"))).toBe(
      false,
    );
    expect(lines).toContain("After the list.");
    expect(list()!.querySelector(".cm-references-title")?.textContent).toBe("References");
    expect(list()!.querySelector(".cm-references-entry")?.getAttribute("data-key")).toBe("ada");
    expect(list()!.querySelector(".cm-references-source")?.textContent).toMatch(
      /^From refs\.bib, .+ style/,
    );
    expect(editor.view.state.doc.toString()).toBe(MAIN);
  });

  it("is selected by a press, and shows so only while the selection covers it", async () => {
    const { editor } = await open({ "main.tex": MAIN, "refs.bib": BIB });
    const from = MAIN.indexOf(REGION);
    const to = from + REGION.length;
    list()!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    expect(editor.view.state.selection.main).toMatchObject({ from, to });
    await expect.poll(() => list()?.classList.contains("cm-block-selected")).toBe(true);
    editor.dispatch(() => ({ selection: { anchor: to + 3 } }));
    await expect.poll(() => list()?.classList.contains("cm-block-selected")).toBe(false);
  });

  it("is taken whole by Backspace from the line below: first selected, then deleted", async () => {
    const { editor } = await open({ "main.tex": MAIN, "refs.bib": BIB });
    const from = MAIN.indexOf(REGION);
    const to = from + REGION.length;
    editor.dispatch(() => ({ selection: { anchor: to + 1 } }));
    editor.run(deleteCharBackward);
    expect(editor.view.state.doc.toString()).toBe(MAIN);
    expect(editor.view.state.selection.main).toMatchObject({ from, to });
    editor.run(deleteCharBackward);
    expect(editor.view.state.doc.toString()).toBe(MAIN.slice(0, from) + MAIN.slice(to));
    expect(list()).toBeNull();
  });

  it("names its style also before the project has a .bib file", async () => {
    await open({ "main.tex": MAIN.replace("\\bibliography{refs}", "") });
    expect(list()!.querySelector(".cm-references-source")?.textContent).toMatch(
      /^From no \.bib file yet, .+ style/,
    );
  });
});
