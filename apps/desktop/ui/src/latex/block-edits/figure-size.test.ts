import { describe, expect, it } from "vitest";
import { readBlocks } from "../blocks/read-blocks";
import { applyChanges } from "../scan/changes";
import { setPictureWidth } from "./figure-size";

const figure = (picture: string) =>
  `\\begin{figure}\n  \\centering\n  ${picture}{a.png}\n\\end{figure}\n`;

/** The picture line after setting its width. */
function widthSet(picture: string, width: string): string {
  const text = figure(picture);
  const block = readBlocks(text).find((found) => found.family === "figure")!;
  return applyChanges(text, setPictureWidth(text, block, width))
    .split("\n")[2]
    .trim();
}

describe("a picture's width", () => {
  it.each([
    ["\\includegraphics", "0.5\\linewidth", "\\includegraphics[width=0.5\\linewidth]{a.png}"],
    ["\\includegraphics[]", "\\linewidth", "\\includegraphics[width=\\linewidth]{a.png}"],
    [
      "\\includegraphics[angle=90]",
      "0.5\\linewidth",
      "\\includegraphics[angle=90, width=0.5\\linewidth]{a.png}",
    ],
    [
      "\\includegraphics[width = 3cm,angle=90]",
      "0.67\\linewidth",
      "\\includegraphics[width = 0.67\\linewidth,angle=90]{a.png}",
    ],
    ["\\includegraphics[width=3cm]", "", "\\includegraphics{a.png}"],
    ["\\includegraphics[angle=90, width=3cm]", "", "\\includegraphics[angle=90]{a.png}"],
    ["\\includegraphics[width=3cm, angle=90]", "", "\\includegraphics[angle=90]{a.png}"],
    ["\\includegraphics[angle=90]", "", "\\includegraphics[angle=90]{a.png}"],
  ])("on %s set to %j gives %s", (picture, width, line) => {
    expect(widthSet(picture, width)).toBe(line);
  });
});
