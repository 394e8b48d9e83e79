import { describe, expect, it } from "vitest";
import { readBibItems, rawLabel, stringNames, type EntryItem } from "./bib-items";
import {
  automaticKey,
  isBalanced,
  problemOf,
  shownValue,
  typeLabel,
  uniqueKey,
  workingCopyOf,
  writeEntry,
} from "./bib-writing";

const FILE = String.raw`@string{nat = "Nature"}
% @misc{commented, title = {Not read}}
Some notes on the sources.

@article{moon2020,
  author  = {Moon, Ada},
  title   = {Tides},
  journal = nat # " Letters",
  year    = 2020,
  month   = jan,
}
@book{open, title = {Half
@misc(round, title = {In (round) brackets})
`;

describe("reading a .bib file", () => {
  const items = readBibItems(FILE);

  it("keeps abbreviations, notes and broken entries as raw items in order", () => {
    expect(items.map((item) => (item.kind === "entry" ? item.key : item.text))).toEqual([
      '@string{nat = "Nature"}',
      "% @misc{commented, title = {Not read}}\nSome notes on the sources.",
      "moon2020",
      "@book{open, title = {Half",
      "round",
    ]);
    expect(items.map((item) => item.kind === "raw" && item.broken)).toEqual([
      false,
      false,
      false,
      true,
      false,
    ]);
    expect(items.map((item) => (item.kind === "raw" ? rawLabel(item.text) : ""))).toEqual([
      "Abbreviation",
      "Comment",
      "",
      "Comment",
      "",
    ]);
    for (const item of items)
      expect(FILE.slice(item.from, item.to)).toContain(
        item.kind === "entry" ? item.key : item.text,
      );
  });

  it("reads each value with its delimiter, and joins as written", () => {
    const entry = items[2] as EntryItem;
    expect(entry.fields.map(({ value, delimiter }) => [value, delimiter])).toEqual([
      ["Moon, Ada", "{"],
      ["Tides", "{"],
      ['nat # " Letters"', ""],
      ["2020", ""],
      ["jan", ""],
    ]);
    expect(stringNames(items)).toEqual(new Set(["nat"]));
  });

  it.each([
    ["@misc{a, title = {x} junk}", "broken"],
    ["@misc{a b, title = {x}}", "broken"],
    ["@misc(a, title = x})", "broken"],
    ["@misc(a, title = x)", "a"],
    ["@misc{a, title = {x},}", "a"],
    ["@misc{a}", "a"],
  ])("%s reads as %s", (text, read) => {
    const [first] = readBibItems(text);
    expect(first.kind === "entry" ? first.key : first.broken && "broken").toBe(read);
  });
});

describe("writing an entry", () => {
  const strings = new Set(["nat"]);
  const [moon] = readBibItems(FILE).filter((item) => item.kind === "entry") as EntryItem[];

  it("writes untouched values as they were read, joins included", () => {
    const copy = workingCopyOf(moon);
    copy.fields[1] = { name: "title", value: "Spring tides", delimiter: "{" };
    expect(writeEntry(copy, strings)).toBe(
      "@article{moon2020,\n" +
        "  author  = {Moon, Ada},\n" +
        "  title   = {Spring tides},\n" +
        '  journal = nat # " Letters",\n' +
        "  year    = 2020,\n" +
        "  month   = jan,\n" +
        "}",
    );
    expect(writeEntry({ type: "misc", key: "k", fields: [] }, strings)).toBe("@misc{k,\n}");
  });

  it.each([
    ["2021", "", "2021"],
    ["feb", "", "feb"],
    ["NAT", "", "NAT"],
    ['nat # " Letters"', "", 'nat # " Letters"'],
    ["12--15", "", "{12--15}"],
    ["Nature", "", "{Nature}"],
    ["a/b", "", "{a/b}"],
    ["nat # Letters", "", "{nat # Letters}"],
    ['Say "hi"', '"', '{Say "hi"}'],
    ['Say {"}hi', '"', '"Say {"}hi"'],
    ["Two lines,\n@ the second", '"', "{Two lines,\n@ the second}"],
    ["Tides", "{", "{Tides}"],
  ] as const)("an edited %s (delimiter %s) is written %s", (value, delimiter, written) => {
    const copy = { type: "misc", key: "k", fields: [{ name: "note", value, delimiter }] };
    expect(writeEntry(copy, strings)).toBe(`@misc{k,\n  note = ${written},\n}`);
  });

  it("counts every brace, escaped or not, as BibTeX does", () => {
    expect(isBalanced("a {b} c")).toBe(true);
    expect(isBalanced(String.raw`a \} b`)).toBe(false);
    expect(isBalanced(String.raw`\{ b \}`)).toBe(true);
    expect(isBalanced("} {")).toBe(false);
    // Written as {a \}, the value's own backslash would escape its closing brace.
    expect(isBalanced("a \\")).toBe(false);
    expect(isBalanced("a \\\\")).toBe(true);
    expect(isBalanced("\\{ b \\}\\")).toBe(false);
    const copy = {
      type: "misc",
      key: "k",
      fields: [{ name: "title", value: "{", delimiter: "{" as const }],
    };
    expect(problemOf(copy)).toBe("field");
    expect(problemOf({ ...copy, key: "a b" })).toBe("key");
    expect(problemOf({ ...copy, fields: [] })).toBeNull();
  });
});

describe("keys and shown values", () => {
  it("makes keys free with a letter, then with a number", () => {
    const letters = new Set(
      ["reference", ..."abcdefghijklmnopqrstuvwxyz"].map((l, i) => (i ? `reference${l}` : l)),
    );
    expect(uniqueKey("reference", new Set())).toBe("reference");
    expect(uniqueKey("reference", new Set(["reference"]))).toBe("referencea");
    expect(uniqueKey("reference", letters)).toBe("reference-2");
  });

  it("takes the first family name and year, accents dropped", () => {
    const fields = [
      { name: "Author", value: 'M{\\"u}ller, Hans AND Smith, J.', delimiter: "{" as const },
      { name: "year", value: "c. 2021", delimiter: "{" as const },
    ];
    expect(automaticKey(fields, new Set())).toBe("muller2021");
    expect(automaticKey(fields, new Set(["muller2021"]))).toBe("muller2021a");
    expect(
      automaticKey([{ name: "author", value: "Ada Moon", delimiter: "{" }], new Set()),
    ).toBeNull();
    const plain = [{ name: "author", value: "Ada Moon", delimiter: "{" as const }, fields[1]];
    expect(automaticKey(plain, new Set())).toBe("moon2021");
  });

  it.each([
    ["author", "Müller, Hans and Smith, Jr., John", "Hans Müller and John Smith, Jr."],
    ["author", "A and B and C and others", "A, B, C et al."],
    ["author", "A and B and C", "A, B and C"],
    ["author", "{Barnes and Noble}", "Barnes and Noble"],
    ["pages", "10--20", "10–20"],
    ["doi", " 10.1000/a\\_b ", "10.1000/a_b"],
    ["title", "The {\\TeX}book", "The TeXbook"],
  ])("%s %s shows as %s", (name, value, shown) => {
    expect(shownValue(name, value)).toBe(shown);
  });

  it("labels types known and unknown", () => {
    expect(["ARTICLE", "www", "FooBar"].map(typeLabel)).toEqual([
      "Journal article",
      "Website",
      "Foobar",
    ]);
  });
});
