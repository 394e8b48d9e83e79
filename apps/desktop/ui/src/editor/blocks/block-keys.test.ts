// @vitest-environment jsdom
import { snippet } from "@codemirror/autocomplete";
import { deleteCharBackward } from "@codemirror/commands";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { snippetTemplate } from "@/latex/completion-triggers";

const LIST = ["\\begin{itemize}", "  \\item one", "  \\item two", "\\end{itemize}", "After."];
const wrap = (lines: string[]) =>
  `\\documentclass{article}\n\\begin{document}\n${lines.join("\n")}\n\\end{document}\n`;

async function open(lines = LIST) {
  const { editor } = await openEditor({ "main.tex": wrap(lines) }, "blocks");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  return { view, at };
}

function press(view: EditorView, key: string, code = key, shiftKey = false): void {
  const keyCode = { Tab: 9, Escape: 27 }[code] ?? 0;
  const event = new KeyboardEvent("keydown", {
    key,
    code,
    keyCode,
    shiftKey,
    bubbles: true,
    cancelable: true,
  });
  if (!runScopeHandlers(view, event, "editor")) view.contentDOM.dispatchEvent(event);
}

const body = (view: EditorView) => {
  const text = view.state.doc.toString();
  return text.slice(text.indexOf("\\begin{document}\n") + 17, text.indexOf("\n\\end{document}"));
};

describe("the keys of a drawn list", () => {
  it("starts an item with Enter, nests it with Tab, and takes it out with Shift+Tab", async () => {
    const { view, at } = await open();
    view.dispatch({ selection: { anchor: at("two") + 3 } });
    press(view, "Enter");
    view.dispatch(view.state.replaceSelection("three"));
    press(view, "Tab");
    expect(body(view)).toContain(
      "  \\item two\n  \\begin{itemize}\n    \\item three\n  \\end{itemize}",
    );
    // WebKitGTK sends Shift+Tab with the key "Unidentified".
    press(view, "Unidentified", "Tab", true);
    expect(body(view)).toBe(LIST.join("\n").replace("two", "two\n  \\item three"));
  });

  it("leaves the list from an empty last item", async () => {
    const { view, at } = await open();
    view.dispatch({ selection: { anchor: at("two") + 3 } });
    press(view, "Enter");
    press(view, "Enter");
    expect(body(view)).toBe([...LIST.slice(0, 4), "", "After."].join("\n"));
    expect(view.state.doc.lineAt(view.state.selection.main.head).text).toBe("");
  });

  it("keeps a Backspace from joining a line onto the list's hidden end", async () => {
    const { view, at } = await open();
    view.dispatch({ selection: { anchor: at("After.") } });
    deleteCharBackward(view);
    expect(body(view)).toBe(LIST.join("\n"));
  });
});

describe("Tab from the text", () => {
  it("goes through a snippet's fields, and from the last on below the block that went in", async () => {
    const { view, at } = await open(["Some words.", "", "After."]);
    const after = document.body.appendChild(document.createElement("button"));
    after.getClientRects = () => [new DOMRect(0, 0, 1, 1)] as unknown as DOMRectList;
    const tab = () =>
      view.contentDOM.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "Tab",
          code: "Tab",
          keyCode: 9,
          bubbles: true,
          cancelable: true,
        }),
      );
    try {
      const from = at("\nAfter.");
      snippet(snippetTemplate("\\begin{equation}\n\t${}\n\\end{equation}"))(view, null, from, from);
      view.dispatch(view.state.replaceSelection("x"));
      tab();
      expect(document.activeElement).toBe(view.contentDOM);
      expect(body(view)).toBe("Some words.\n\\begin{equation}\n  x\n\\end{equation}\n\nAfter.");
      expect(view.state.selection.main.head).toBe(at("\nAfter."));
      tab();
      expect(document.activeElement).toBe(after);
    } finally {
      after.remove();
    }
  });

  it("goes on past the editor, also right after Escape", async () => {
    const { view } = await open(["Some words."]);
    const after = document.body.appendChild(document.createElement("button"));
    // The test's document lays nothing out; Tab takes only what is shown.
    after.getClientRects = () => [new DOMRect(0, 0, 1, 1)] as unknown as DOMRectList;
    try {
      for (const keys of [["Tab"], ["Escape", "Tab"]]) {
        view.focus();
        for (const key of keys) press(view, key);
        expect(document.activeElement).toBe(after);
      }
    } finally {
      after.remove();
    }
  });
});
