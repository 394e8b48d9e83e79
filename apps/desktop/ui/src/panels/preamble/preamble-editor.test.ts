import { describe, expect, it } from "vitest";
import { readPreamble } from "@/latex/preamble/read";
import { lineLabel, runsLabel } from "./custom-code";
import { draftMessages } from "./macro-draft";
import { dropPlace, moveTarget } from "./package-order";
import {
  catalogueOf,
  classOptionSuggestions,
  optionsHint,
  packageSuggestions,
  shownOptions,
  summary,
} from "./suggestions";

const catalogue = catalogueOf({
  source: "texLive",
  packages: [
    {
      name: "biblatex",
      description: "Works with natbib commands",
      files: ["biblatex"],
      installed: true,
    },
    { name: "natbib", description: "Author-year citations", files: ["natbib"], installed: true },
    { name: "old-tools", description: "Old helpers", files: ["helper"], installed: false },
    { name: "tools", description: "Helpers", files: ["helper", "tabularx"], installed: true },
    { name: "amsmath", description: "Mathematics", files: ["amsmath"], installed: true },
    { name: "absent", description: "Not here", files: ["absent"], installed: false },
  ],
});

describe("package suggestions", () => {
  it("ranks a name that starts with the query above a description that mentions it", () => {
    const offered = packageSuggestions(catalogue, "natb", new Set());
    expect(offered.map(({ value }) => value)).toEqual(["natbib", "biblatex", "natb"]);
    expect(offered.at(-1)?.detail).toBe("Not in the package list");
  });

  it("offers the installed package of two that provide one name", () => {
    expect(catalogue.byName.get("helper")?.bundle).toBe("tools");
    expect(packageSuggestions(catalogue, "helper", new Set())[0]).toEqual({
      value: "helper",
      detail: "Helpers (part of tools)",
    });
    expect(packageSuggestions(catalogue, "absent", new Set())[0].note).toBe("Not installed");
  });

  it("leaves out what the preamble loads, typed or suggested", () => {
    const loaded = new Set(["amsmath"]);
    expect(packageSuggestions(catalogue, "amsmath", loaded)).toEqual([]);
    expect(packageSuggestions(catalogue, "", loaded).map(({ value }) => value)).toEqual([
      "biblatex",
    ]);
    expect(packageSuggestions(null, "siunitx", loaded).map(({ value }) => value)).toEqual([
      "siunitx",
    ]);
  });

  it("puts the KOMA-Script options first for its classes, and none twice", () => {
    expect(classOptionSuggestions("scrartcl", "size", [])[0].value).toBe("fontsize=11pt");
    expect(classOptionSuggestions("article", "pt", ["11pt"]).map(({ value }) => value)).toEqual([
      "10pt",
      "12pt",
    ]);
  });
});

describe("package chips", () => {
  it("shows options tidily", () => {
    expect(shownOptions("round,,authoryear")).toBe("round, authoryear");
    expect(shownOptions(" round, authoryear ")).toBe("round, authoryear");
  });

  it("moves no further than the ends", () => {
    expect(moveTarget(0, -1, 3)).toBeNull();
    expect(moveTarget(2, 1, 3)).toBeNull();
    expect(moveTarget(1, 1, 3)).toBe(2);
  });

  it("drops before the chip under the pointer's left half, or on the next line", () => {
    const boxes = [0, 60, 120].map((left) => ({ left, top: 0, width: 50, height: 20 }));
    boxes.push({ left: 0, top: 30, width: 50, height: 20 });
    expect(dropPlace(boxes, 70, 10)).toBe(1);
    expect(dropPlace(boxes, 100, 10)).toBe(2);
    expect(dropPlace(boxes, 300, 10)).toBe(3);
    expect(dropPlace(boxes, 300, 45)).toBe(4);
  });

  it("says when changing options splits a shared line", () => {
    const model = readPreamble(
      "\\documentclass{article}\n\\usepackage{amsmath,amssymb,bm}\n\\usepackage{xcolor}\n\\begin{document}\n",
    )!;
    expect(optionsHint(model, 0, true)).toBe(
      "Loaded on one line with amssymb and bm. Changing the options gives amsmath a line of its own.",
    );
    expect(optionsHint(model, 3, true)).toBe(
      "Separate options with commas, for example authoryear, round.",
    );
    expect(optionsHint(model, 3, false)).toBe("Close every bracket and brace before saving.");
    expect(summary(model, null)).toBe("article · 4 packages");
  });
});

describe("macros and custom code", () => {
  it("tells which arguments a definition leaves out, and what the optional one defaults to", () => {
    const norm = {
      kind: "newcommand" as const,
      name: "\\norm",
      args: 1,
      definition: "\\lVert x\\rVert",
    };
    expect(draftMessages(norm, null, false)).toEqual(["The definition doesn't use #1."]);
    expect(draftMessages({ ...norm, args: 3, definition: "#2" }, "", false)).toEqual([
      "The definition doesn't use #1, #3.",
      "The first argument is optional and defaults to nothing.",
    ]);
    expect(draftMessages({ ...norm, name: "\\n0rm", definition: "{#1" }, null, true)).toEqual([
      "Use a backslash followed by letters, like \\R or \\norm.",
      "Close every brace in the definition.",
    ]);
  });

  it("labels runs of custom code by their lines", () => {
    const source = "a\nb\nc\nd\n";
    expect(lineLabel(source, { from: 2, to: 3 })).toBe("Line 2");
    expect(lineLabel(source, { from: 2, to: 7 })).toBe("Lines 2 to 4");
    expect([runsLabel(1), runsLabel(3)]).toEqual([
      "1 line of custom code",
      "3 lines of custom code",
    ]);
  });
});
