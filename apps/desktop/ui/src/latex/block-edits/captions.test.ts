import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, it } from "vitest";
import { readBlocks } from "../blocks/read-blocks";
import { applyChanges } from "../scan/changes";
import { setCaption } from "./captions";

const paper = (figure: string) =>
  [
    "\\documentclass{article}",
    "\\usepackage{graphicx}",
    "\\begin{document}",
    "See Figure~\\ref{fig:tide}.",
    figure,
    "\\end{document}",
    "",
  ].join("\n");

describe("a caption that shares its line with the label", () => {
  const text = paper(
    "\\begin{figure}[h]\n  \\centering\n  \\includegraphics[width=0.3\\linewidth]{example-image}\n  \\caption{Old}\\label{fig:tide}\n\\end{figure}",
  );
  const figure = () => readBlocks(text).find((block) => block.family === "figure")!;

  it.each([
    [
      "Tides at the shelf",
      "  \\caption{Tides at the shelf}\\label{fig:tide}\n",
      /Figure 1: Tides at the shelf/,
    ],
    ["", "example-image}\n\\label{fig:tide}\n", /See Figure/],
  ])(
    "is set to %j, the label kept, and the paper builds",
    async (typed, line, printed) => {
      expect(figure().simple).toBe(true);
      const edited = applyChanges(text, setCaption(text, figure(), typed));
      expect(edited).toContain(line);
      const build = await compileTex({ "main.tex": edited }, { resolve: true });
      expect(build.errors).toEqual([]);
      expect(build.text).toMatch(printed);
    },
    TEX_TIMEOUT,
  );
});
