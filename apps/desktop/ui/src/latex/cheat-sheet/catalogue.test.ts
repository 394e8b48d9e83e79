import { compileTex } from "@test/tex";
import katex from "katex";
import { describe, expect, test } from "vitest";
import { preambleAdditions } from "../preamble/additions";
import { applyChanges } from "../scan/changes";
import { catalogue } from "./catalogue";
import type { CheatEntry } from "./entry";
import { needsOf, snippetOf } from "./snippet";

const insertable = catalogue.filter(({ kind }) => kind !== "error");

test("every entry has an id and a summary of its own, and a formula that can be drawn", () => {
  expect(new Set(catalogue.map(({ id }) => id)).size).toBe(catalogue.length);
  expect(new Set(catalogue.map(({ summary }) => summary)).size).toBe(catalogue.length);
  for (const { id, math } of catalogue) {
    expect(() => katex.renderToString(math ?? "", { displayMode: true }), id).not.toThrow();
  }
});

/** Templates that make sense only inside the construct that their example shows. */
const FRAGMENTS =
  /^(?:eq-tag|eq-notag|qedhere|short-caption|captionof|multicolumn|addlinespace|newline|linebreak|thanks)$/;

/** The entry's example and its template, where each may stand. */
function samplesOf(entry: CheatEntry): string[] {
  const inserted = snippetOf(entry).join("");
  if (entry.kind === "symbol") return [`$${entry.code} ${inserted.replace(/^\^/, "x^")}$`];
  if (!entry.template || FRAGMENTS.test(entry.id)) return [entry.code];
  const opensMath = /^(?:\$|\\\[|\\begin\{(?:equation|align|gather|multline)\*?\}|Let)/;
  const isMath = entry.math && entry.category !== "Units" && !opensMath.test(inserted);
  return [entry.code, isMath ? `$${inserted}$` : inserted];
}

/** One document with all the entries, whose preamble is what inserting them makes of a bare one. */
function documentWith(entries: CheatEntry[], documentClass: string): string {
  const body = entries.flatMap(samplesOf).map((sample) => `${sample}\n\n\\clearpage`);
  let text = [
    "\\PassOptionsToPackage{demo}{graphics}",
    `\\documentclass{${documentClass}}`,
    "\\begin{document}",
  ].join("\n");
  for (const entry of entries) {
    const change = preambleAdditions(text, needsOf(entry));
    if (change) text = applyChanges(text, [change]);
  }
  return [text, ...body, "\\end{document}"].join("\n");
}

/** Packages so common that an entry could lean on them without saying so. */
const EVERYDAY = ["amsmath", "amssymb", "graphicx", "xcolor"];

/** The entries that are compiled together: as few documents as still expose a missing package. */
function batchOf({ summary, packages }: CheatEntry): string {
  const names = packages.map(({ name }) => name);
  if (summary.includes("book-like class")) return "book";
  if (names.every((name) => EVERYDAY.includes(name))) return names.join(" and ") || "no package";
  return names.includes("biblatex") ? "biblatex" : "all other packages";
}

describe("examples and templates compile with the preamble that inserting them gives", () => {
  const batches = [...new Set(insertable.map(batchOf))];
  test.concurrent.each(batches)("%s", async (batch) => {
    const entries = insertable.filter((entry) => batchOf(entry) === batch);
    const main = documentWith(entries, batch === "book" ? "book" : "article");
    const build = await compileTex({ "main.tex": main, "results.tex": "", "file.tex": "" });
    expect(build.errors, build.log.slice(-1500)).toEqual([]);
  });
});
