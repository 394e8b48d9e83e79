import { expect, it } from "vitest";
import { acceptMarks, reviewMarks, writeMark } from "./review-marks";

const tex = String.raw;
const UNTOUCHED = tex`\newcommand\added[1]{\highlight{#1}} \verb|\added{x}| \addedx{y} % \deleted{z}`;

it.each([
  [tex`\replaced[id=A]{new}{old}`, "new", "old"],
  [tex`a \added{b} c \deleted{d} \deleted{e}.`, "a b c.", "a c d e."],
  [tex`a \added{b \deleted{c} \replaced{d}{e}} f`, "a b d f", "a f"],
  [tex`\highlight{a}\comment{why?} b`, "a b", "a b"],
  [tex`\item\added{x}`, tex`\item x`, tex`\item`],
  [UNTOUCHED, UNTOUCHED, UNTOUCHED],
])("accepts and rejects %s", (text, accepted, rejected) => {
  const marks = reviewMarks(text);
  expect([acceptMarks(text, marks, true), acceptMarks(text, marks, false)]).toEqual([
    accepted,
    rejected,
  ]);
});

it("reads the marks that it writes", () => {
  const text =
    writeMark("replaced", "old", "Berg, J", "new") + writeMark("comment", "word", null, "note");
  expect(reviewMarks(text)).toMatchObject([
    { kind: "replaced", author: "Berg, J", inserted: "new", removed: "old", comment: null },
    { kind: "comment", author: null, comment: "note" },
  ]);
});
