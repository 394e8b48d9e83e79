import { expect, test } from "vitest";
import type { Block } from "../blocks/block";
import { readBlocks } from "../blocks/read-blocks";
import { applyChanges, type Change } from "../scan/changes";
import { setColumnCount, setLineNumbers, setListingCaption, setListingLanguage } from "./heads";

type Edit = (text: string, block: Block) => Change[];

function edited(text: string, edit: Edit): string {
  const block = readBlocks(text).find(({ family }) => family === "code" || family === "columns");
  if (!block) throw new Error(`no block in ${text}`);
  return applyChanges(text, edit(text, block));
}

const listing = (options: string) => `\\begin{lstlisting}${options}\nx = 1\n\\end{lstlisting}\n`;
const columns = (count: string) => `\\begin{multicols}${count}\na\n\\end{multicols}\n`;

test.each<[string, Edit, string]>([
  [listing(""), (t, b) => setListingLanguage(t, b, "Python"), listing("[language=Python]")],
  [
    listing("[language=C, numbers=left]"),
    (t, b) => setListingLanguage(t, b, null),
    listing("[numbers=left]"),
  ],
  [listing("[language=C]"), (t, b) => setListingLanguage(t, b, "C"), listing("[language=C]")],
  [
    listing("[language=C]"),
    (t, b) => setLineNumbers(t, b, true),
    listing("[language=C, numbers=left]"),
  ],
  [listing("[numbers=right]"), (t, b) => setLineNumbers(t, b, false), listing("")],
  [
    listing(""),
    (t, b) => setListingCaption(t, b, " Setup, step 1 "),
    listing("[caption={Setup, step 1}]"),
  ],
  [
    listing("[caption=Old, label=l]"),
    (t, b) => setListingCaption(t, b, "50% off"),
    listing("[caption={50\\% off}, label=l]"),
  ],
  [listing("[caption=Old]"), (t, b) => setListingCaption(t, b, ""), listing("")],
  [columns("{2}"), (t, b) => setColumnCount(t, b, 3), columns("{3}")],
  [columns("{ 3 }"), (t, b) => setColumnCount(t, b, 3), columns("{ 3 }")],
])("%s", (text, edit, expected) => {
  expect(edited(text, edit)).toBe(expected);
});
