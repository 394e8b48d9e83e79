import { expect, it } from "vitest";
import {
  applyReplacements,
  EMPTY_SEARCH,
  isInvalidSearch,
  matchesIn,
  replacementsFor,
  type SearchSpec,
} from "./search";

const spec = (fields: Partial<SearchSpec>) => ({ ...EMPTY_SEARCH, ...fields });

it.each<[string, Partial<SearchSpec>, string]>([
  ["\\n a.c abc", { search: "\\N A.C", replace: "$&\\n" }, "$&\\n abc"],
  [
    "été étés Été",
    { search: "été", replace: "x", wholeWord: true, caseSensitive: true },
    "x étés Été",
  ],
  [
    "ab",
    { search: "(a)(x)?", replace: "$12|$2|$3|$$|$&\\t\\\\n", regexp: true },
    "a2||$3|$|a\t\\nb",
  ],
  ["😀a 5%", { search: "a*", replace: "-", regexp: true }, "😀- 5%"],
  ["5%", { search: "\\%", replace: "", regexp: true }, "5"],
])("replaces in %j", (text, fields, expected) => {
  expect(applyReplacements(text, replacementsFor(text, spec(fields)))).toBe(expected);
});

it("caps the matches, and finds none for an empty or invalid search", () => {
  expect(matchesIn("aaa", spec({ search: "a" }), 2)).toMatchObject({
    matches: { length: 2 },
    capped: true,
  });
  expect(matchesIn("aa", spec({ search: "a" }), 2).capped).toBe(false);
  const broken = spec({ search: "(", regexp: true });
  expect([isInvalidSearch(broken), isInvalidSearch(EMPTY_SEARCH)]).toEqual([true, false]);
  expect([...matchesIn("(", broken).matches, ...matchesIn("a", EMPTY_SEARCH).matches]).toEqual([]);
});
