import { preambleAdditions } from "../preamble/additions";
import { readPreamble } from "../preamble/read";
import type { Change } from "../scan/changes";
import { nameSet } from "../scan/characters";
import { lineAt } from "../scan/lines";
import { extensionOf, nameOf, withoutExtension } from "../scan/paths";
import type { Range } from "../scan/ranges";

const IMAGE_EXTENSIONS = nameSet("png jpg jpeg pdf eps svg");
const CAPTION = "Caption";

export function isImagePath(path: string): boolean {
  return IMAGE_EXTENSIONS.has(extensionOf(path));
}

export function figurePackage(path: string): "svg" | "graphicx" {
  return extensionOf(path) === "svg" ? "svg" : "graphicx";
}

function labelName(path: string): string {
  const letters = withoutExtension(nameOf(path)).normalize("NFKD").replace(/\p{M}/gu, "");
  const words = letters.toLowerCase().match(/[a-z0-9]+/g);
  return words?.join("-") ?? "figure";
}

/** A figure environment for the image at `path`. */
export function figureSource(path: string): string {
  const svg = figurePackage(path) === "svg";
  const [command, file] = svg ? ["includesvg", withoutExtension(path)] : ["includegraphics", path];
  return [
    "\\begin{figure}[htbp]",
    "  \\centering",
    `  \\${command}[width=0.8\\linewidth]{${file}}`,
    `  \\caption{${CAPTION}}`,
    `  \\label{fig:${labelName(path)}}`,
    "\\end{figure}",
  ].join("\n");
}

/**
 * Puts the figure on lines of its own at the line of `position`, with an empty line on each side.
 * `caption` is the placeholder to select, in the changed text.
 */
export function placeFigure(
  text: string,
  position: number,
  path: string,
): { change: Required<Change>; caption: Range } {
  const line = lineAt(text, Math.max(position, readPreamble(text)?.end ?? 0));
  const hasText = (at: number) => {
    const { from, to } = lineAt(text, at);
    return at >= 0 && at <= text.length && text.slice(from, to).trim() !== "";
  };
  const occupied = hasText(line.from);
  const from = occupied ? line.to : line.from;
  const before = "\n".repeat(occupied ? 2 : Number(hasText(line.from - 1)));
  const insert = before + figureSource(path) + (hasText(line.to + 1) ? "\n" : "");
  const captionFrom = from + insert.lastIndexOf(`{${CAPTION}}`) + 1;
  return {
    change: { from, to: line.to, insert },
    caption: { from: captionFrom, to: captionFrom + CAPTION.length },
  };
}

/** The change that loads the package of `figurePackage`; null when none is needed. */
export function addFigurePackage(text: string, name: string): Required<Change> | null {
  return preambleAdditions(text, { packages: [name] });
}
