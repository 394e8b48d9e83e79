// @vitest-environment jsdom
import { settings } from "@/settings/store.svelte";
import { openSession } from "@test/session";
import { expect, test } from "vitest";
import { saveBeforeExport } from "./save-first";

const FILES = { "main.tex": "\\documentclass{article}\n", "intro.tex": "Old.\n" };

test.each([true, false])("every edit is on disk afterwards (autosave: %s)", async (autosave) => {
  const { core, session } = await openSession(FILES, ["intro.tex"]);
  settings.update("autosave", autosave);
  session.buffers.edit("intro.tex", "Typed.\n");
  await saveBeforeExport(session);
  expect(core.files.get("intro.tex")).toBe("Typed.\n");
});

test("an edit that can't be written stops the export, and the file changed outside stays", async () => {
  const { core, session } = await openSession(FILES, ["intro.tex"]);
  settings.update("autosave", false);
  session.buffers.edit("intro.tex", "Typed.\n");
  core.files.set("intro.tex", "Theirs.\n");
  await expect(saveBeforeExport(session)).rejects.toThrow(
    "Orvu couldn't save your changes, so the export would miss them. Save, then try again.",
  );
  expect(core.files.get("intro.tex")).toBe("Theirs.\n");
});
