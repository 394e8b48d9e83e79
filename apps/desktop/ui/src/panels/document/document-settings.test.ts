import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { PendingEdits } from "@/editor/pending-edits";
import { applyPreset } from "@/latex/presets/apply";
import { emptyMeta } from "@/latex/presets/meta";
import type { NumberOption, OptionSpec } from "@/latex/presets/options";
import { findPreset } from "@/latex/presets/presets";
import {
  DocumentSettings,
  optionGroups,
  OPTION_DELAY_MS,
  typedNumber,
  steppedNumber,
} from "./document-settings.svelte";

const article = findPreset("article")!;
const spec = (id: string): OptionSpec => article.options.find((option) => option.id === id)!;
const PLAIN = "\\documentclass{article}\n\\begin{document}\nText.\n\\end{document}\n";
const START = applyPreset(PLAIN, {
  preset: article,
  meta: { ...emptyMeta(), title: "Tides", abstract: "Old abstract." },
  bibFiles: [],
}).text;

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

/** A panel on a file that follows every write, as the editor would. */
function panelOn(text: string) {
  const file = { text, writes: 0 };
  const pendingEdits = new PendingEdits();
  const panel = new DocumentSettings(
    () => file.text,
    () => ["refs.bib"],
    (next) => {
      file.text = next;
      file.writes++;
    },
    pendingEdits,
  );
  return { file, panel, pendingEdits };
}

it("reads typed numbers onto the option's grid", () => {
  const size = spec("size") as NumberOption;
  expect(
    ["10,5", "abc", "7", "10.26", " 12 "].map((typed) => typedNumber(size, typed, "11")),
  ).toEqual(["10.5", "11", "8", "10.5", "12"]);
  expect(steppedNumber(size, String(size.max), 1)).toBe(String(size.max));
});

it("shows the custom margins only while they are chosen", () => {
  const names = (margins: string) =>
    optionGroups(article, { margins })
      .flatMap(({ options }) => options)
      .map(({ id }) => id)
      .filter((id) => id.startsWith("margin") && id !== "margins");
  expect(names("custom")).toHaveLength(4);
  expect(names("normal")).toEqual([]);
});

it("writes once after a run of changes, and keeps an abstract edited by hand", () => {
  const at = START.lastIndexOf("Old abstract.");
  const { file, panel } = panelOn(
    `${START.slice(0, at)}New abstract.${START.slice(at + "Old abstract.".length)}`,
  );
  expect(panel.meta.abstract).toBe("New abstract.");
  for (const size of ["10", "11", "12"]) panel.setOption(spec("size"), size);
  vi.advanceTimersByTime(OPTION_DELAY_MS - 1);
  expect(file.writes).toBe(0);
  vi.advanceTimersByTime(1);
  expect(file.writes).toBe(1);
  expect(file.text).toContain("New abstract.");
  expect(file.text).not.toContain("Old abstract.");
  expect(file.text).toMatch(/"size":"12"/);
});

it("writes no value that ends in a lone backslash, and keeps it in the field", () => {
  const { file, panel } = panelOn(START);
  panel.meta.title = "Tides \\";
  panel.edited();
  vi.runAllTimers();
  expect(file.text).toContain("\\title{Tides}");
  expect(panel.meta.title).toBe("Tides \\");
  panel.meta.title = "Tides \\\\";
  panel.edited();
  vi.runAllTimers();
  expect(file.text).toContain("\\title{Tides \\\\}");
});

it("writes a title typed before the pause is over when the editor asks before a close", async () => {
  const { file, panel, pendingEdits } = panelOn(START);
  panel.meta.title = "Tides and the moon";
  panel.edited();
  await pendingEdits.flush();
  expect(file.text).toContain("Tides and the moon");
  expect(file.writes).toBe(1);
  // Written, the panel holds nothing more, and its timer writes nothing again.
  vi.runAllTimers();
  await pendingEdits.flush();
  expect(file.writes).toBe(1);
});

it("follows the file after an undo, but not after its own writes", () => {
  const { file, panel } = panelOn(START);
  panel.setOption(spec("size"), "12");
  vi.runAllTimers();
  const written = file.text;
  panel.sync();
  expect(panel.values.size).toBe("12");

  file.text = START;
  panel.sync();
  expect(panel.values.size).not.toBe("12");
  file.text = written;
  panel.sync();
  expect(panel.values.size).toBe("12");
  panel.meta.title = "Changed by hand? No: by the panel";
  panel.edited();
  panel.flush();
  expect(file.text).toContain("Changed by hand? No: by the panel");
});

it("has nothing to edit in a document without a preset", () => {
  const { panel } = panelOn(PLAIN);
  expect(panel.preset).toBeNull();
  panel.apply();
});
