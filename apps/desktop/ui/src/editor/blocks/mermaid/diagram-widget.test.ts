// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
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
