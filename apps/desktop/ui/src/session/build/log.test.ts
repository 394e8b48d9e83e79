import { compileTex } from "@test/tex";
import { expect, test } from "vitest";
import { parseLog } from "./log";
import { projectPathOf, type BuildPlaces } from "./printed-paths";

const places: BuildPlaces = {
  projectDir: "/home/My Thesis (v1.2)",
  shadowDir: "/home/My Thesis (v1.2)/.orvu/shadow",
  rootDir: "",
  aliases: [{ path: "/dev/stdin", file: "main.tex" }],
};

function summary(log: string, files: string[]): string[] {
  return parseLog(log, places, new Set(files)).map(({ severity, file, line, message, command }) =>
    [severity, `${file}:${line}`, message, command].filter(Boolean).join(" "),
  );
}

test("problems of a real run land in their files, despite blanks and stray parentheses", async () => {
  const files = {
    "main.tex": String.raw`\documentclass{article}
      \begin{document}
      \input{my ch}
      \PackageWarning{demo}{One\MessageBreak two}\label{a}
      \input{nowhere.sty}`,
    "my ch.tex": String.raw`\hbox to 1pt{)}
      \ref{b}\ref{b}`,
  };
  const { log } = await compileTex(files);
  expect(summary(log, Object.keys(files))).toEqual([
    expect.stringMatching(/^info my ch.tex:1 Overfull hbox \([\d.]+pt too wide\)$/),
    "warning my ch.tex:2 Reference ‘b’ on page 1 undefined.",
    "warning main.tex:4 One two.",
    "error main.tex:5 LaTeX Error: File ‘nowhere.sty’ not found.",
  ]);
});

test("a warm run is read through its alias and the shadow folder", () => {
  const log = [
    `(/dev/stdin (${places.shadowDir}/ch/a.tex`,
    `${places.shadowDir}/ch/a.tex:12: Undefined control sequence.`,
    "l.12 1) \\sectoin",
    "                {b)}",
    "LaTeX Warning: In the chapter on input line 13.",
    "",
    ") (/usr/share/texmf/a.sty)",
    "LaTeX Warning: In the main file.",
    "",
    "LaTeX Warning: Label(s) may have changed. Rerun to get cross-references right.",
    "",
    "/dev/stdin:5: Missing $ inserted.",
    "/dev/stdin:5:  ==> Fatal error occurred, no output PDF file produced!",
  ].join("\r\n");
  expect(summary(log, ["main.tex", "ch/a.tex"])).toEqual([
    "error ch/a.tex:12 Undefined control sequence. \\sectoin",
    "warning ch/a.tex:13 In the chapter.",
    "warning main.tex:null In the main file.",
    "error main.tex:5 Missing $ inserted.",
  ]);
});

test.each([
  ["./a.tex", "paper/a.tex"],
  ["../shared/b.tex", "shared/b.tex"],
  ["../../out.tex", null],
  [`${places.projectDir}/paper/./c.tex`, "paper/c.tex"],
  [`${places.projectDir} copy/c.tex`, null],
])("below a root file in a folder, %s is %s", (printed, path) => {
  expect(projectPathOf(printed, { ...places, rootDir: "paper/" })).toBe(path);
});
