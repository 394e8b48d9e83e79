// @vitest-environment jsdom
import { beforeEach, expect, test } from "vitest";
import { mathSymbols } from "@/latex/symbols/symbols";
import { rememberSymbol, SymbolPalette } from "./palette.svelte";

beforeEach(() => localStorage.clear());

test.each(["{", '{"a":1}', '[7, "\\\\gone"]'])("the stored list %s opens on All", (stored) => {
  localStorage.setItem("symbols-recent", stored);
  expect(new SymbolPalette().group).toBe("All");
});

test("opens on the last 24 symbols, newest first and each once", () => {
  for (const symbol of [...mathSymbols.slice(0, 25), mathSymbols[5]]) rememberSymbol(symbol);
  const { group, symbols } = new SymbolPalette();
  expect([group, symbols.length, new Set(symbols).size]).toEqual(["Recent", 24, 24]);
  expect([symbols[0], symbols.at(-1)]).toEqual([mathSymbols[5], mathSymbols[1]]);
});

test("moves stop at the ends, and a query starts at its first result", () => {
  const palette = new SymbolPalette();
  palette.move(1000);
  expect(palette.active).toBe(mathSymbols.at(-1));
  palette.query = "sum";
  expect(palette.active?.command).toBe("\\sum");
});
