import { expect, test } from "vitest";
import type { CompileOutcome } from "@/bridge/build";
import { problemsOf } from "./outcome-problems";

const SETTING = {
  places: { projectDir: "/paper", shadowDir: "/shadow", rootDir: "", aliases: [] },
  projectFiles: ["main.tex"],
  engine: "pdflatex" as const,
  ownNames: () => [],
};

const failed = (console: string): CompileOutcome => ({
  status: "failure",
  build: 1,
  durationMs: 10,
  log: "This is pdfTeX, Version 3.141592653\n(./main.tex\n",
  console,
  job: "main",
  shadowDir: "/shadow",
  buildDir: "/paper/.orvu/build",
  pdf: null,
  synctex: null,
  preambleCached: false,
  backend: "latexmk",
  aliases: [],
  warm: false,
});

test.each([
  ["latexmk, of the TeX it ran", "  pdflatex: Command for 'pdflatex' gave return code 137\n", true],
  [
    "the shell that latexmk runs TeX in",
    "gave a non-zero error code\n\nKilled\nLatexmk: fls file\n",
    true,
  ],
  [
    "the core, of a TeX it ran itself",
    "(./main.tex\nTeX ended on signal 11 (Segmentation fault).\n",
    true,
  ],
  [
    "latexmk, of TeX's own failure",
    "  pdflatex: Command for 'pdflatex' gave return code 1\n",
    false,
  ],
  ["an unexplained failure", "Latexmk: Errors, so I did not complete making targets\n", false],
])("a failure told by %s says whether TeX was stopped", (_, console, stopped) => {
  const [problem] = problemsOf(failed(console), SETTING);
  expect(problem.severity).toBe("error");
  expect(problem.message.startsWith("TeX was stopped before it finished")).toBe(stopped);
  if (!stopped) expect(problem.message).toContain(console.trim().split("\n").at(-1)!.trim());
});
