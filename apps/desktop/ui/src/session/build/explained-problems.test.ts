import { compileTex } from "@test/tex";
import { expect, test } from "vitest";
import { catalogue } from "@/latex/cheat-sheet/catalogue";
import { noteForProblem } from "@/latex/cheat-sheet/error-notes";
import { parseLog } from "./log";

const PLACES = { projectDir: "/paper", shadowDir: "/shadow", rootDir: "", aliases: [] };
const CLASS = "\\documentclass{article}\\usepackage[demo]{graphicx}\\usepackage{xcolor}";

const notes = catalogue.flatMap(({ id, wrong, code }) => (wrong ? { id, wrong, code } : []));

/** An example shows a piece of the body, the start of a document, or a whole one. */
function completed(example: string): string {
  if (example.includes("\\documentclass")) return example;
  const begin = example.includes("\\begin{document}") ? "" : "\\begin{document}";
  return [CLASS, begin, example, "\\end{document}"].join("\n");
}

async function notesFor(example: string): Promise<(string | null)[]> {
  const files = { "main.tex": completed(example), "results.tex": "" };
  const first = await compileTex(files);
  // Labels are compared only when they are read back.
  const rerun = example.includes("\\label");
  const { log } = rerun ? await compileTex({ ...files, ...first.outputs }) : first;
  return parseLog(log, PLACES, new Set(Object.keys(files))).map(({ message, command }) =>
    noteForProblem(message, command),
  );
}

test.concurrent.each(notes)("TeX's complaint about its example leads to $id", async (note) => {
  expect(await notesFor(note.wrong)).toContain(note.id);
});

test("the corrected examples compile", async () => {
  const examples = notes.map(({ code }) => code).filter((it) => !it.includes("{document}"));
  const body = examples.map((example) => `{${example}\n}\\clearpage`).join("\n");
  const { errors } = await compileTex({ "main.tex": completed(body), "results.tex": "" });
  expect(errors).toEqual([]);
});

test("a message without a note gets none, and a missing style file is no ordinary file", () => {
  expect(noteForProblem("Something new went wrong.")).toBeNull();
  expect(noteForProblem("LaTeX Error: File ‘x.sty’ not found.")).toBe("error-package-not-found");
});
