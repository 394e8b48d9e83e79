import { expect, test } from "vitest";
import { mathSymbols, searchMathSymbols } from "./symbols";

test.each([
  ["sum", ["\\sum", "\\bigoplus", "\\oplus"]],
  ["GAMMA", ["\\gamma", "\\Gamma", "\\digamma"]],
  [" empty  set ", ["\\emptyset", "\\varnothing"]],
  ["\\leq", ["\\leq", "\\leqslant"]],
  ["no such thing", []],
])("searching %j finds the plainest symbol first", (query, commands) => {
  expect(searchMathSymbols(query).map((symbol) => symbol.command)).toEqual(commands);
});

test("a blank query keeps the whole table", () => {
  expect(searchMathSymbols(" ")).toBe(mathSymbols);
});
