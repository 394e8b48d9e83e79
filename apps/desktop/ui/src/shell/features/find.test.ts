// @vitest-environment jsdom
import { currentQuestion } from "@/kit/questions.svelte";
import { planReplace } from "@/latex/project-search";
import { EMPTY_SEARCH, type SearchSpec } from "@/latex/search";
import { settings } from "@/settings/store.svelte";
import { deferred } from "@test/deferred";
import { openSession } from "@test/session";
import { expect, onTestFinished, test, vi } from "vitest";
import { Layout } from "../workspace/layout.svelte";
import { Workspace } from "../workspace/workspace.svelte";
import { replaceInProject } from "./find.svelte";

const FILES = { "main.tex": "\\documentclass{article}\nOld one.\n", "intro.tex": "Old two.\n" };
const SPEC = { ...EMPTY_SEARCH, search: "Old", replace: "New" };

async function answer(text: string, button: string): Promise<void> {
  await expect.poll(() => currentQuestion()?.text).toContain(text);
  currentQuestion()?.answer(button);
}

test.each([
  ["alone", false, "New one."],
  ["beside one begun later that has ended", true, "New 1."],
])(
  "a close waits for the replace whose last file is still being read, %s",
  async (_how, later, replacedMain) => {
    const { core, session } = await openSession(FILES, ["main.tex"]);
    settings.update("autosave", false);
    const actions = { isEnabled: () => false, run: () => false };
    const workspace = new Workspace(session, new Layout(), vi.fn(), actions);
    onTestFinished(() => workspace.dispose());
    const planFor = (spec: SearchSpec, paths: (keyof typeof FILES)[]) =>
      planReplace(
        paths.map((path) => ({ path, text: FILES[path] })),
        spec,
      );
    const reading = deferred<string>();
    const readText = core.commands.read_text;
    const asked = vi.fn();
    core.commands.read_text = (args) => {
      if (args.path !== "intro.tex") return readText(args);
      asked();
      return reading.promise;
    };

    const replacing = replaceInProject(workspace, SPEC, planFor(SPEC, ["main.tex", "intro.tex"]));
    await answer("2 files", "Replace");
    await vi.waitFor(() => expect(asked).toHaveBeenCalled(), 10_000);
    if (later) {
      // As from the search panel closed and opened again while the first replace runs.
      const ones = { ...SPEC, search: "one", replace: "1" };
      const second = replaceInProject(workspace, ones, planFor(ones, ["main.tex"]));
      await answer("1 file", "Replace");
      await second;
    }
    const closing = workspace.mayClose();
    reading.resolve(FILES["intro.tex"]);
    await answer("2 files have unsaved changes.", "Save");
    expect(await closing).toBe(true);
    await replacing;
    expect(core.files.get("main.tex")).toBe(`\\documentclass{article}\n${replacedMain}\n`);
    expect(core.files.get("intro.tex")).toBe("New two.\n");
  },
);
