// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { deferred } from "@test/deferred";
import { openEditor } from "@test/editor";
import { afterEach, expect, it, vi } from "vitest";
import { MermaidWidget } from "./diagram-widget";

vi.mock("@/bridge/events", () => ({ listen: () => () => undefined }));

afterEach(() => vi.restoreAllMocks());

const figure = {
  key: "main.tex#figure0",
  source: "diagrams/flow.mmd",
  output: "diagrams/flow.pdf",
  graphic: "diagrams/flow",
  fraction: 0.8,
  selected: false,
};

it.each([
  ["Linux x86_64", "Edit the Mermaid source (Ctrl+Alt+E)"],
  ["MacIntel", "Edit the Mermaid source (⌘⌥E)"],
])("names the key that opens the editor on %s", (platform, title) => {
  vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
  const view = new EditorView({ parent: document.body });
  const widget = new MermaidWidget({ ...figure, key: `${figure.key}-${platform}` });
  const root = widget.toDOM(view);
  expect(root.querySelector(".cm-diagram-edit")?.getAttribute("title")).toBe(title);
  view.destroy();
});

it("takes typing only once the diagram's file is read, so that the file's text isn't typed over", async () => {
  const start = "\\documentclass{article}\n\\begin{document}\nText.\n";
  const { editor, core } = await openEditor(
    { "main.tex": `${start}\\end{document}\n`, "diagrams/flow.mmd": "flowchart LR\n  A --> B\n" },
    "blocks",
  );
  const reading = deferred();
  const read = core.commands.read_text;
  core.commands.read_text = async (args) => {
    if (args.path === figure.source) await reading.promise;
    return read(args);
  };
  const graphic = "  \\includegraphics[width=0.8\\linewidth]{diagrams/flow}\n";
  editor.view.dispatch({
    changes: { from: start.length, insert: `\\begin{figure}\n${graphic}\\end{figure}\n` },
  });
  const edit = await vi.waitUntil(
    () => editor.view.dom.querySelector<HTMLButtonElement>(".cm-diagram-edit"),
    10_000,
  );
  edit.click();
  const field = editor.view.dom.querySelector<HTMLTextAreaElement>("textarea.cm-diagram-source")!;
  expect([field.value, field.readOnly]).toEqual(["", true]);

  reading.resolve();
  await vi.waitFor(() => expect(field.readOnly).toBe(false), 10_000);
  expect(field.value).toBe("flowchart LR\n  A --> B\n");
  field.value += "  B --> C\n";
  field.dispatchEvent(new Event("input"));
  await editor.flushPendingEdits();
  expect(core.files.get(figure.source)).toBe("flowchart LR\n  A --> B\n  B --> C\n");
});
