// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { expect, it, onTestFinished } from "vitest";
import { PendingEdits } from "@/editor/pending-edits";
import { applyPreset } from "@/latex/presets/apply";
import { emptyMeta } from "@/latex/presets/meta";
import { findPreset } from "@/latex/presets/presets";
import DocumentPanel from "./DocumentPanel.svelte";

const PLAIN =
  "\\documentclass{article}\n\\setlength{\\parindent}{0pt}\n\\begin{document}\nText.\n\\end{document}\n";
const START = applyPreset(PLAIN, {
  preset: findPreset("article")!,
  meta: emptyMeta(),
  bibFiles: [],
}).text;

function panel(source: string) {
  const pendingEdits = new PendingEdits();
  const applied: string[] = [];
  const target = document.createElement("div");
  document.body.append(target);
  const view = mount(DocumentPanel, {
    target,
    props: {
      source,
      bibFiles: [],
      biber: false,
      changePresetKeys: null,
      onApply: (text: string) => void applied.push(text),
      onEditLatex: () => {},
      onClose: () => {},
      pendingEdits,
    },
  });
  onTestFinished(() => {
    unmount(view);
    target.remove();
  });
  flushSync();
  return { target, pendingEdits, applied };
}

const CUSTOM = "\\setlength{\\parindent}{1em}";

it.each([
  ["a line of custom code", START, null, "textarea.mono", CUSTOM, CUSTOM],
  ["a font size", START, null, "#option-size", "12", '"size":"12"'],
  [
    "a class",
    PLAIN,
    "[data-focus-key=class]",
    "input[aria-label='Document class']",
    "report",
    "\\documentclass{report}",
  ],
])(
  "writes %s typed into the panel, still focused, when the editor asks before a close",
  async (_what, source, opens, selector, typed, written) => {
    const { target, pendingEdits, applied } = panel(source);
    if (opens) {
      target.querySelector<HTMLElement>(opens)!.click();
      flushSync();
    }
    const field = target.querySelector<HTMLInputElement | HTMLTextAreaElement>(selector)!;
    field.focus();
    field.value = typed;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    expect(applied).toEqual([]);

    await pendingEdits.flush();
    expect(applied.at(-1)).toContain(written);
  },
);

it("writes a title still waiting and a font size typed after it, still focused, before a close", async () => {
  const { target, pendingEdits, applied } = panel(START);
  const type = (field: HTMLInputElement, text: string) => {
    field.focus();
    field.value = text;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  };
  type(target.querySelector<HTMLInputElement>("input[placeholder='Document title']")!, "Notes");
  type(target.querySelector<HTMLInputElement>("#option-size")!, "12");
  expect(applied).toEqual([]);

  await pendingEdits.flush();
  expect(applied.at(-1)).toContain("Notes");
  expect(applied.at(-1)).toContain('"size":"12"');
});
