// @vitest-environment jsdom
import { currentQuestion } from "@/kit/questions.svelte";
import { settings } from "@/settings/store.svelte";
import { openSession } from "@test/session";
import { expect, test } from "vitest";
import { settleUnsavedFiles } from "./close-check";

const FILES = { "main.tex": "\\documentclass{article}\n", "intro.tex": "Old.\n" };

async function withEdits(autosave: boolean) {
  const opened = await openSession(FILES, ["intro.tex"]);
  settings.update("autosave", autosave);
  for (const path of Object.keys(FILES)) opened.session.buffers.edit(path, "New.\n");
  return opened;
}

async function answer(text: string, button: string): Promise<void> {
  await expect.poll(() => currentQuestion()?.text).toContain(text);
  currentQuestion()?.answer(button);
}

test("with autosave, edits are written and nothing is asked", async () => {
  const { core, session } = await withEdits(true);
  expect(await settleUnsavedFiles(session)).toBe(true);
  expect(core.files.get("intro.tex")).toBe("New.\n");
});

test.each([
  ["Save", true, "New.\n"],
  ["Don't Save", true, "Old.\n"],
  ["Cancel", false, "Old.\n"],
])("without autosave, %s agrees: %s", async (button, agrees, onDisk) => {
  const { core, session } = await withEdits(false);
  const settled = settleUnsavedFiles(session);
  await answer("2 files have unsaved changes.", button);
  expect(await settled).toBe(agrees);
  expect(core.files.get("intro.tex")).toBe(onDisk);
});

test("a file changed outside is not written over, and the project stays", async () => {
  const { core, session } = await withEdits(true);
  core.files.set("intro.tex", "Theirs.\n");
  expect(await settleUnsavedFiles(session)).toBe(false);
  expect(core.files.get("intro.tex")).toBe("Theirs.\n");
});

test.each([true, false])(
  "Save brings back an edited file that was deleted (autosave: %s)",
  async (autosave) => {
    const { core, session } = await withEdits(autosave);
    core.files.delete("intro.tex");
    const settled = settleUnsavedFiles(session);
    await answer("unsaved changes.", "Save");
    expect(await settled).toBe(true);
    expect(core.files.get("intro.tex")).toBe("New.\n");
  },
);
