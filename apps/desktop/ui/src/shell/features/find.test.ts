// @vitest-environment jsdom
import { currentQuestion } from "@/kit/questions.svelte";
import { planReplace } from "@/latex/project-search";
import { EMPTY_SEARCH } from "@/latex/search";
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

/** A workspace whose core answers the read of intro.tex only when told to. */
async function slowIntro() {
  const { core, session } = await openSession(FILES, ["main.tex"]);
  settings.update("autosave", false);
  const actions = { isEnabled: () => false, run: () => false };
  const workspace = new Workspace(session, new Layout(), vi.fn(), actions);
  onTestFinished(() => workspace.dispose());
  const reading = deferred<string>();
  const readText = core.commands.read_text;
  const asked = vi.fn();
  core.commands.read_text = (args) => {
    if (args.path !== "intro.tex") return readText(args);
    asked();
    return reading.promise;
  };
  return { core, workspace, reading, asked };
}

const planFor = (spec: typeof SPEC, paths = Object.keys(FILES)) =>
  planReplace(
    paths.map((path) => ({ path, text: FILES[path as keyof typeof FILES] })),
    spec,
  );

test("a close waits for the replace whose last file is still being read", async () => {
  const { core, workspace, reading, asked } = await slowIntro();
  const plan = planFor(SPEC);

  const replacing = replaceInProject(workspace, SPEC, plan);
  await answer("2 files", "Replace");
  await vi.waitFor(() => expect(asked).toHaveBeenCalled());
  const closing = workspace.mayClose();
  reading.resolve(FILES["intro.tex"]);
  await answer("2 files have unsaved changes.", "Save");
  expect(await closing).toBe(true);
  await replacing;
  expect(core.files.get("main.tex")).toBe("\\documentclass{article}\nNew one.\n");
  expect(core.files.get("intro.tex")).toBe("New two.\n");
});

test("a close waits for a replace still running when another one has ended", async () => {
  const { core, workspace, reading, asked } = await slowIntro();

  const first = replaceInProject(workspace, SPEC, planFor(SPEC));
  await answer("2 files", "Replace");
  await vi.waitFor(() => expect(asked).toHaveBeenCalled());
  const ones = { ...SPEC, search: "one", replace: "1" };
  const second = replaceInProject(workspace, ones, planFor(ones, ["main.tex"]));
  await answer("1 file", "Replace");
  await second;
  const closing = workspace.mayClose();
  reading.resolve(FILES["intro.tex"]);
  await answer("2 files have unsaved changes.", "Save");
  expect(await closing).toBe(true);
  await first;
  expect(core.files.get("main.tex")).toBe("\\documentclass{article}\nNew 1.\n");
  expect(core.files.get("intro.tex")).toBe("New two.\n");
});
