// @vitest-environment jsdom
import { MemoryCore } from "@test/memory-core";
import { compileTex } from "@test/tex";
import { expect, onTestFinished, test, vi } from "vitest";
import type { CompileOutcome, CompileRequest } from "@/bridge/build";
import { nextTurn } from "@/kit/time-slice";
import { BuildLoop, SYNC_PATIENCE_MS, SYNC_REST_MS, type BuildSource } from "./build-loop.svelte";

const FAILED = { status: "failure", pdf: null } as const;
const CANCELLED = { status: "cancelled", pdf: null, durationMs: 180_000 } as const;

function openLoop(root: string | null = "main.tex", source: Partial<BuildSource> = {}) {
  const core = new MemoryCore({});
  core.commands.read_output = ({ file }) => new Response(file);
  const loop = new BuildLoop({
    dir: core.dir,
    root: () => root,
    files: () => ["main.tex"],
    readText: async () => "",
    overlays: () => [],
    bufferTexts: () => [],
    isMissing: () => false,
    delay: () => 0,
    whileTyping: () => true,
    ...source,
  });
  onTestFinished(() => loop.dispose());

  const refreshes: unknown[] = [];
  const answerWith = (outcome: Partial<CompileOutcome>) => {
    core.commands.compile = ({ refresh }) => {
      refreshes.push(refresh);
      const plain = {
        ...{ status: "success", build: 1, log: "", console: "", synctex: null },
        backend: "latexmk",
      };
      return { ...plain, shadowDir: "/shadow", aliases: [], ...outcome };
    };
  };
  const settled = () => expect.poll(() => loop.building, { interval: 1 }).toBe(false);
  const build = (outcome: Partial<CompileOutcome>) => {
    answerWith(outcome);
    loop.buildNow();
    return settled();
  };
  const shown = () => new TextDecoder().decode(loop.pdf?.bytes);
  return { core, loop, refreshes, answerWith, settled, build, shown };
}

test("a build with the same problems as the one before leaves them as they were", async () => {
  const { loop, build } = openLoop();
  const failing = { ...FAILED, console: "a\nb\nc\nd\n" };
  await build(failing);
  const first = loop.problems;
  await build(failing);
  expect(loop.problems).toBe(first);
  await build({ ...FAILED, console: "a\nb\nc\ne\n" });
  expect(loop.problems.map(({ message }) => message)).toEqual(["b c e"]);
});

test("the last good PDF outlasts failures, and follows builds whose numbers start again", async () => {
  const { loop, build, shown } = openLoop();
  await build({ build: 7, pdf: "seventh" });
  await build({ ...FAILED, console: "a\nb\nc\nd\n" });
  expect(loop.problems.map(({ message }) => message)).toEqual(["b c d"]);
  await build(CANCELLED);
  expect(loop.failure).toBe("The build took longer than three minutes and was stopped.");
  expect([shown(), loop.status]).toEqual(["seventh", { kind: "errors", count: 1 }]);

  await build({ build: 1, pdf: "after cleaning" });
  expect([shown(), loop.failure, loop.status.kind]).toEqual(["after cleaning", null, "ok"]);
});

test("a PDF that is read late doesn't hide the error of a newer build", async () => {
  const { core, loop, answerWith, build, shown } = openLoop();
  const reading = new Promise<(pdf: Response) => void>((asked) => {
    core.commands.read_output = () => new Promise(asked);
  });
  answerWith({ pdf: "slow" });
  loop.buildNow();
  const deliver = await reading;
  await build({ ...FAILED, log: "! Broken." });
  deliver(new Response("slow"));
  await expect.poll(shown).toBe("slow");
  expect([loop.lastBuild?.status, loop.problems[0].message]).toEqual(["failure", "Broken."]);
});

test("a build stopped at its time limit tells the limit of its backend", async () => {
  const { loop, build } = openLoop();
  await build({ ...CANCELLED, backend: "tectonic", durationMs: 900_000 });
  expect(loop.failure).toBe("The build took longer than fifteen minutes and was stopped.");
  await build({ ...CANCELLED, backend: "latexmk", durationMs: 180_000 });
  expect(loop.failure).toBe("The build took longer than three minutes and was stopped.");
});

test("a project closed while its PDF is read takes nothing more from that build", async () => {
  const { core, loop, answerWith } = openLoop();
  const reading = new Promise<(pdf: Response) => void>((asked) => {
    core.commands.read_output = () => new Promise(asked);
  });
  answerWith({ pdf: "late", log: "! Broken." });
  loop.buildNow();
  const deliver = await reading;
  loop.dispose();
  const late = new Response("late");
  deliver(late);
  await expect.poll(() => late.bodyUsed, { interval: 1 }).toBe(true);
  await nextTurn();
  expect([loop.pdf, loop.problems]).toEqual([null, []]);
});

test("a refresh of the references is asked for until a build has carried it out", async () => {
  const { loop, build, refreshes } = openLoop();
  loop.refreshReferences();
  for (const outcome of [CANCELLED, FAILED, FAILED]) await build(outcome);
  expect(refreshes).toEqual([true, true, false]);
});

test("missing packages are looked up once, and installing them builds again", async () => {
  const { core, loop, build, answerWith, settled, shown } = openLoop();
  const lookUp = vi.fn(() => ({ packages: ["a", "b"] }));
  core.commands.missing_packages = lookUp;
  const log = "! LaTeX Error: File `b.sty' not found.\n! LaTeX Error: File `a.cls' not found.";
  await build({ ...FAILED, log });
  await build({ ...FAILED, log });
  expect(lookUp.mock.calls).toEqual([[{ files: ["a.cls", "b.sty"] }]]);

  const prompt = loop.missingPackages;
  core.commands.install_missing = () => Promise.reject("No password.");
  await prompt.install();
  expect([prompt.installer.status, prompt.installer.error]).toEqual(["failed", "No password."]);

  core.commands.install_missing = () => null;
  answerWith({ pdf: "complete" });
  await prompt.install();
  await expect.poll(shown).toBe("complete");
  await settled();
  expect([prompt.advice, prompt.installer.status]).toEqual([null, "idle"]);
});

test("without TeX there is no failure, and the first build follows its installation", async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  onTestFinished(() => void vi.useRealTimers());
  const { core, loop, answerWith, settled, shown } = openLoop();
  const withTex = core.commands.toolchain;
  core.commands.toolchain = () => ({ texLive: null, tectonic: false });
  core.commands.compile = () => Promise.reject("TeX Live wasn't found on this computer.");
  await loop.start();
  await settled();
  expect([loop.status.kind, loop.failure]).toEqual(["missing", null]);

  core.commands.toolchain = withTex;
  answerWith({ pdf: "first" });
  await vi.advanceTimersByTimeAsync(5000);
  await expect.poll(shown).toBe("first");
});

test("a folder without a root file says so", async () => {
  const { loop, build } = openLoop(null);
  await build({});
  expect(loop.failure).toMatch(/^This folder has no file with \\documentclass/);
});

test("an edit of a main file that is gone from disk still builds; an outside change doesn't", async () => {
  const { core, loop, answerWith, settled } = openLoop("main.tex", { isMissing: () => true });
  const compile = vi.fn();
  answerWith({ pdf: "edited" });
  const answer = core.commands.compile;
  core.commands.compile = (args) => (compile(), answer(args));
  loop.scheduleBuild();
  loop.saved();
  expect(compile).not.toHaveBeenCalled();
  loop.edited();
  await settled();
  expect(compile).toHaveBeenCalledOnce();
});

test("a build that an edit starts gathers the files once the keystroke's task has ended", async () => {
  const overlays = vi.fn(() => []);
  const { loop, answerWith, settled } = openLoop("main.tex", { overlays });
  answerWith({ pdf: "typed" });
  loop.edited();
  for (let microtask = 0; microtask < 20; microtask++) await Promise.resolve();
  expect(overlays).not.toHaveBeenCalled();
  await settled();
  expect(overlays).toHaveBeenCalledOnce();
});

test("builds reach the core in the order they started, however long each takes to gather", async () => {
  // The first build's main file is slow to read; its text asks for another engine.
  let readFirst = () => {};
  const texts = [
    new Promise<string>((resolve) => (readFirst = () => resolve("% !TEX program = lualatex\n"))),
    Promise.resolve(""),
  ];
  const { core, loop, settled } = openLoop("main.tex", { readText: () => texts.shift()! });
  const arrived: string[] = [];
  core.commands.compile = (args) => {
    // The memory core types every argument as text.
    const request = args.request as unknown as CompileRequest;
    arrived.push(request.engine);
    const answer = { status: "success", build: arrived.length, log: "", console: "" };
    return { ...answer, pdf: request.engine, synctex: null, shadowDir: "/shadow", aliases: [] };
  };
  loop.buildNow();
  loop.buildNow();
  for (let turn = 0; turn < 3; turn++) await nextTurn();
  expect(arrived).toEqual([]);
  readFirst();
  await settled();
  expect(arrived).toEqual(["lualatex", "pdflatex"]);
  expect(new TextDecoder().decode(loop.pdf?.bytes)).toBe("pdflatex");
});

test("a newest build that the core stopped early, for one it heard later, is built again", async () => {
  // Well before the time limit of either backend.
  for (const [backend, durationMs] of [
    ["latexmk", 2_000],
    ["tectonic", 400_000],
  ] as const) {
    const { core, loop, shown, answerWith, settled } = openLoop();
    answerWith({ status: "success", build: 2, pdf: "again" });
    const answer = core.commands.compile;
    const stopped = { ...CANCELLED, build: 1, log: "", console: "", backend, durationMs };
    const answers = [{ ...stopped, synctex: null, shadowDir: "/shadow", aliases: [] }];
    core.commands.compile = (args) => answers.shift() ?? answer(args);
    loop.buildNow();
    await settled();
    expect([shown(), loop.failure]).toEqual(["again", null]);
  }
});

test("a project closed before its edit's build starts is not built", async () => {
  const { loop, answerWith, refreshes } = openLoop();
  answerWith({ pdf: "typed" });
  loop.edited();
  loop.dispose();
  await nextTurn();
  await nextTurn();
  expect(refreshes).toEqual([]);
});

test("the position map waits until its PDF is shown, or a while when nobody shows it", async () => {
  const { syncTex } = await compileTex({
    "main.tex": "\\synctex=1 \\documentclass{article}\\begin{document}Text.\\end{document}",
  });
  const { core, loop, build } = openLoop();
  core.commands.read_output = ({ file }) =>
    new Response(file === "main.synctex.gz" ? syncTex : file);
  const mapped = () => loop.sync?.pageCount;

  await build({ pdf: "shown", synctex: "main.synctex.gz" });
  expect(loop.sync).toBeNull();
  loop.shown(loop.pdf!);
  await expect.poll(mapped, { interval: 1 }).toBe(1);

  const before = loop.sync;
  const asked = performance.now();
  await build({ pdf: "unseen", synctex: "main.synctex.gz" });
  await expect.poll(() => loop.sync !== before, { timeout: 5 * SYNC_PATIENCE_MS }).toBe(true);
  expect(performance.now() - asked).toBeGreaterThanOrEqual(SYNC_PATIENCE_MS);
});

test("the position map of a PDF shown while the writer types is read once the keys rest", async () => {
  const { syncTex } = await compileTex({
    "main.tex": "\\synctex=1 \\documentclass{article}\\begin{document}Text.\\end{document}",
  });
  const { core, loop, build } = openLoop();
  core.commands.read_output = ({ file }) =>
    new Response(file === "main.synctex.gz" ? syncTex : file);
  let lastKey = performance.now();
  const type = () => {
    lastKey = performance.now();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
  };
  type();
  await build({ pdf: "shown", synctex: "main.synctex.gz" });
  loop.shown(loop.pdf!);
  // Keys a fifth of the rest apart, for twice as long as the rest.
  for (let key = 0; key < 10; key++) {
    type();
    expect(loop.sync).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, SYNC_REST_MS / 5));
  }
  await expect.poll(() => loop.sync?.pageCount, { interval: 1 }).toBe(1);
  expect(performance.now() - lastKey).toBeGreaterThanOrEqual(SYNC_REST_MS);
});

test("an autosave of the texts that the last build took builds nothing again", async () => {
  let overlays = [{ path: "ch/one.tex", contents: "\\sectoin{Aim}\n" }];
  const { core, loop, build, settled } = openLoop("main.tex", { overlays: () => overlays });
  await build(FAILED);
  const compile = vi.spyOn(core.commands, "compile");
  const written = overlays;
  overlays = [];
  loop.saved(written);
  await nextTurn();
  await settled();
  expect(compile).not.toHaveBeenCalled();

  loop.saved([{ path: "ch/one.tex", contents: "\\section{Aim}\n" }]);
  await settled();
  expect(compile).toHaveBeenCalledOnce();
});

test("a misspelled command of the author's own is hinted from the open buffers", async () => {
  const main = String.raw`\documentclass{article}
\newcommand{\tidalrange}{R}
\begin{document}
The range \tidlarange{} grows.
\end{document}`;
  const { log } = await compileTex(main, { fileLineErrors: true });
  const { loop, build } = openLoop("main.tex", { bufferTexts: () => [main] });
  await build({ ...FAILED, log });
  const [problem] = loop.problems;
  expect([problem.line, problem.command, problem.hint?.text]).toEqual([
    4,
    "\\tidlarange",
    "\\tidlarange isn't defined. You probably meant \\tidalrange.",
  ]);
});
