import { expect, test } from "vitest";
import { applyChanges } from "../scan/changes";
import { lineChanges } from "./line-changes";

test.each([
  ["a\nb\nc", "a\nB\nc", 1],
  ["a\nb\nc", "a\nb\nx\nc", 1],
  ["a\nb\nx\nc", "a\nb\nc", 1],
  ["a\nb", "a\nb\nc", 1],
  ["a\nb\nc", "a\nb", 1],
  ["a\nb", "x\na\nb", 1],
  ["a\nb", "a\nb", 0],
  ["a\nb\nc", "A\nb\nC", 2],
])("%j becomes %j through lines that differ", (before, after, count) => {
  const text = `head\n${before}\ntail`;
  const changes = lineChanges(5, before, after);
  expect(applyChanges(text, changes)).toBe(`head\n${after}\ntail`);
  expect(changes).toHaveLength(count);
  expect(changes.every((change) => change.from <= (change.to ?? change.from))).toBe(true);
});
