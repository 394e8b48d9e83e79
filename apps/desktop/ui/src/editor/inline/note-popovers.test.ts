// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it, vi } from "vitest";
import { projectData } from "../context";

const PREAMBLE = String.raw`\documentclass{article}
\newcommand{\me}{Ada}
\newcommand{\pair}[2]{(#1, \textbf{#2})}
\begin{document}
`;

async function open(body: string, mode: "blocks" | "visual" = "visual") {
  const text = `${PREAMBLE}${body}\n\\end{document}\n`;
  const opened = await openEditor({ "main.tex": text }, mode);
  const { view } = opened.editor;
  view.focus();
  await vi.waitFor(() => expect(view.state.facet(projectData).definitions.has("pair")).toBe(true));
  return { ...opened, view, text };
}

function key(target: Element, code: string, extra: KeyboardEventInit = {}): void {
  target.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, ...extra }));
}

function press(target: Element, extra: MouseEventInit = {}): void {
  target.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true, ...extra }));
}

const popover = (view: EditorView) => view.dom.querySelector<HTMLElement>(".cm-visual-popover");

async function opened(view: EditorView, widget: string): Promise<HTMLElement> {
  await vi.waitFor(() => expect(view.contentDOM.querySelector(widget)).not.toBeNull());
  press(view.contentDOM.querySelector(widget)!);
  await vi.waitFor(() => expect(popover(view)).not.toBeNull());
  return popover(view)!;
}

describe("the footnote popover", () => {
  it("writes the text back with a run of blank lines as one line break", async () => {
    const { view } = await open("Tides rise.\\footnote{After the moon.} Then fall.");
    const dialog = await opened(view, ".cm-visual-footnote");
    expect(dialog.getAttribute("aria-label")).toBe("Footnote 1");
    const text = dialog.querySelector<HTMLTextAreaElement>("textarea[aria-label='Footnote text']")!;
    expect(text.value).toBe("After the moon.");
    text.value = "After the moon\n\n\nand the sun % check";
    key(text, "Enter");
    expect(view.state.doc.toString()).toContain(
      "Tides rise.\\footnote{After the moon\nand the sun % check\n} Then fall.",
    );
    expect(popover(view)).toBeNull();
    const { main } = view.state.selection;
    expect(view.state.sliceDoc(main.from, main.to)).toMatch(/^\\footnote\{.*\}$/s);
  });

  it("changes nothing on Escape", async () => {
    const { view, text } = await open("Tides rise.\\footnote{After the moon.} Then fall.");
    const dialog = await opened(view, ".cm-visual-footnote");
    const area = dialog.querySelector("textarea")!;
    area.value = "Something else";
    key(area, "Escape");
    expect(view.state.doc.toString()).toBe(text);
    expect(popover(view)).toBeNull();
  });
});

describe("the macro popover", () => {
  it("edits the value of a macro without arguments in its definition", async () => {
    const { view } = await open("Written by \\me{} today.");
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelector(".cm-visual-macro")).not.toBeNull(),
    );
    const value = view.contentDOM.querySelector<HTMLElement>(".cm-visual-macro")!;
    expect(value.textContent).toBe("Ada");
    const dialog = await opened(view, ".cm-visual-macro");
    expect(dialog.getAttribute("aria-label")).toBe("Edit \\me");
    const input = dialog.querySelector<HTMLInputElement>("input.cm-visual-macro-value")!;
    expect(input.getAttribute("aria-label")).toBe("Value of \\me");
    expect(input.value).toBe("Ada");
    input.value = "Grace";
    key(input, "Enter");
    expect(view.state.doc.toString()).toContain("\\newcommand{\\me}{Grace}");
    expect(popover(view)).toBeNull();
  });

  it("shows a macro's arguments and body, and gives its selection back on Escape", async () => {
    const { view, text } = await open("A \\pair{left}{right} of words.");
    const dialog = await opened(view, ".cm-visual-render-macro");
    expect(dialog.getAttribute("aria-label")).toBe("\\pair");
    const args = [...dialog.querySelectorAll(".cm-visual-macro-args > *")].map(
      (it) => it.textContent,
    );
    expect(args).toEqual(["#1", "left", "#2", "right"]);
    expect(dialog.querySelector(".cm-visual-macro-body")?.textContent).toBe("(#1, \\textbf{#2})");
    expect(dialog.querySelector("input, textarea")).toBeNull();
    key(dialog, "Escape");
    expect(popover(view)).toBeNull();
    const { main } = view.state.selection;
    expect(view.state.sliceDoc(main.from, main.to)).toBe("\\pair{left}{right}");
    expect(view.state.doc.toString()).toBe(text);
  });

  it("opens with Enter inside a macro's source in Blocks mode", async () => {
    const { view } = await open("Written by \\me{} today.", "blocks");
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelector(".cm-blocks-macro")).not.toBeNull(),
    );
    const at = view.state.doc.toString().indexOf("\\me{}") + 2;
    view.dispatch({ selection: { anchor: at } });
    key(view.contentDOM, "Enter");
    await vi.waitFor(() => expect(popover(view)?.getAttribute("aria-label")).toBe("Edit \\me"));
  });
});

describe("a popover still open when the project closes", () => {
  it.each([
    [
      "footnote",
      "Tides rise.\\footnote{After the moon.} Then fall.",
      ".cm-visual-footnote",
      "\\footnote{After the sun}",
    ],
    ["macro", "Written by \\me{} today.", ".cm-visual-macro", "\\newcommand{\\me}{After the sun}"],
  ])(
    "writes the %s typed into it when the editor is asked",
    async (_kind, body, widget, written) => {
      const { view, editor } = await open(body);
      const dialog = await opened(view, widget);
      const field = dialog.querySelector<HTMLInputElement | HTMLTextAreaElement>(
        "input, textarea",
      )!;
      field.value = "After the sun";
      field.dispatchEvent(new Event("input", { bubbles: true }));
      expect(view.state.doc.toString()).not.toContain("After the sun");

      await editor.flushPendingEdits();
      expect(view.state.doc.toString()).toContain(written);
    },
  );
});
