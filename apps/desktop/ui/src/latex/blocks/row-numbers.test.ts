import katex from "katex";
import { describe, expect, it } from "vitest";
import { labelsIn, referredLabels } from "../block-menu/referred-labels";
import { rowNumberedSource } from "./row-numbers";

const numbers = new Map([
  ["eq:a", "3"],
  ["eq:b", "2.4"],
]);

/** The numbers the typesetter prints, in order. */
function printed(source: string | null): string[] {
  const html = katex.renderToString(source ?? "", { displayMode: true, throwOnError: true });
  const text = html.replace(/<annotation[^]*?<\/annotation>/g, "").replace(/<[^>]+>/g, " ");
  return [...text.matchAll(/\(\s*([^()\s]+)\s*\)/g)].map((match) => match[1]);
}

describe("rows numbered as TeX numbers them", () => {
  it.each([
    ["align", "a &= b \\label{eq:a} \\\\\n c &= d \\label{eq:x} \\\\ e &= f", ["3", "4", "5"]],
    ["gather", "a \\label{eq:b} \\\\ b \\nonumber \\\\ c", ["2.4", "2.5"]],
    // The empty row after a closing `\\\\` gets a number in the PDF too.
    ["gather", "a \\\\ b \\nonumber \\\\ c \\label{eq:b} \\\\", ["2.3", "2.4", "2.5"]],
    // A row with a tag of its own leaves the counter where it was.
    ["align", "a \\label{eq:a} \\\\ b \\tag{x} \\\\ c", ["3", "x", "4"]],
    ["align", "a &= b \\notag \\\\ c &= d", ["?"]],
    ["alignat", "{2} a &= b & c &= d \\label{eq:a}", ["3"]],
    ["align", "a &= b % \\label{eq:a}\n", ["?"]],
  ])("%s with %j prints %j", (name, body, wanted) => {
    expect(printed(rowNumberedSource(name, body, (label) => numbers.get(label)))).toEqual(wanted);
  });

  it("counts on from the document's number for the first row when no label is known", () => {
    const none = () => undefined;
    expect(
      printed(rowNumberedSource("align", "a &= b \\\\ c \\notag \\\\ d", none, "2.1")),
    ).toEqual(["2.1", "2.2"]);
    expect(printed(rowNumberedSource("gather", "a \\label{eq:a} \\\\ b", none, "7"))).toEqual([
      "7",
      "8",
    ]);
  });

  it("leaves an equation, a long equation and an empty body to a number of their own", () => {
    const none = () => undefined;
    expect(rowNumberedSource("equation", "x", none)).toBeNull();
    expect(rowNumberedSource("multline", "x \\\\ y", none)).toBeNull();
    expect(rowNumberedSource("align", " \\label{eq:a} ", none)).toBeNull();
  });
});

describe("the labels that references still name", () => {
  it("finds references in any text, and passes over comments", () => {
    const labels = labelsIn("a \\label{eq:a} \\\\ b \\label{eq:b} % \\label{eq:c}");
    expect(labels).toEqual(["eq:a", "eq:b"]);
    const texts = ["See \\eqref{eq:b}.", "% \\ref{eq:a}", "\\cref{eq:x,eq:a}"];
    expect(referredLabels(labels, texts)).toEqual(["eq:a", "eq:b"]);
    expect(referredLabels(labels, ["\\ref{eq:ab}"])).toEqual([]);
  });
});
