import { describe, expect, it } from "vitest";
import { composeAccents } from "./accents";
import { applyChanges, removeWithLine, singleChange } from "./changes";
import { blankComments, commentCore, stripComments } from "./comments";
import { evaluateTest, matchConditions } from "./conditionals";
import { formatCounter } from "./counters";
import { findDefinitions, readDefinitionHead } from "./definitions";
import { findBeginDocument, readPackages } from "./document";
import { applyArguments, expandMacros } from "./expansion";
import { findClose } from "./groups";
import { fnv1aHex, TextDigest } from "./hash";
import { lengthPoints } from "./lengths";
import { readKeyValues } from "./lists";
import { findCommands, Scanner } from "./scanner";
import { blankInert } from "./verbatim";

const tex = String.raw;
const macros = (bodies: Record<string, string>) =>
  new Map(Object.entries(bodies).map(([name, body]) => [name, { body, arity: 0 }]));

describe("digests", () => {
  const digestOf = (...pieces: string[]) => {
    const digest = new TextDigest();
    for (const piece of pieces) digest.add(piece);
    return digest.hex();
  };

  it("depend on the text, not on where it was cut", () => {
    expect(fnv1aHex("a")).toBe("e40c292c");
    expect(digestOf('[1,"ab"]', "[2]")).toBe(digestOf('[1,"a', 'b"][2]'));
    expect(digestOf("")).toBe(digestOf());
  });

  it("change with any code unit and with the order of the pieces", () => {
    const digests = [digestOf("[1]", "[2]"), digestOf("[2]", "[1]"), digestOf("[1]", "[3]")];
    digests.push(digestOf("[1]", "[2]\u00ad"), digestOf("[1]", "[2 "));
    expect(new Set(digests).size).toBe(digests.length);
    expect(digests[0]).toMatch(/^[0-9a-f]{16}$/);
  });
});

describe("comments", () => {
  it("start after an even run of backslashes", () => {
    expect(stripComments("5\\% a\\\\% b\r\nc")).toBe("5\\% a\\\\\r\nc");
    expect(blankComments("a % b\nc")).toBe("a    \nc");
  });

  it.each([
    ["%%%% ---- Setup ---- %%%%", "Setup"],
    ["% Mail <ada@example.org>", "Mail <ada@example.org>"],
    ["% <- the old value", "<- the old value"],
  ])("keep the words of %j without their frame", (comment, words) => {
    const { coreFrom, coreTo } = commentCore(comment);
    expect(comment.slice(coreFrom, coreTo)).toBe(words);
  });

  it("neither hide in nor start in verbatim text and addresses", () => {
    const text = "% \\begin{verbatim}\n\\verb|%|a \\url{x%20y} b";
    expect(blankInert(text).trim()).toBe("a \\url{x%20y} b");
  });
});

describe("groups", () => {
  it.each([tex`{a\}{b}}`, "[{]}]", "[a}]", "{a\n\nb}", "[[a]]", "{{a}", "[a{b]"])(
    "the table and the search agree on %j",
    (text) => {
      const scanner = new Scanner(text, { withinParagraphs: true });
      expect(scanner.close(0)).toBe(findClose(text, 0, text[0] === "{" ? "}" : "]"));
    },
  );

  it("finds commands outside comments, with star, options and ranges", () => {
    const text = "% \\section{a}\n\\\\section{b}\\sections{c}\\section*[s] {T % }\n}";
    const [command, ...others] = findCommands(text, "section", "om");
    expect(others).toEqual([]);
    expect(command).toMatchObject({
      star: true,
      to: text.length,
      options: [{ text: "s" }],
      args: [{ text: "T % }\n" }],
    });
  });

  it("reads lists, packages and the start of the document", () => {
    expect(readKeyValues(" a = {1,2} ,b,")).toMatchObject([
      { key: "a", value: "{1,2}", from: 1 },
      { key: "b", value: null },
    ]);
    const text = "\\usepackage[a, % old\n b=c]{x,y}\n%\\begin{document}\n\\begin{document}";
    expect(readPackages(text)).toMatchObject([{ name: "x", options: ["a", "b=c"] }, { name: "y" }]);
    expect(findBeginDocument(text)?.to).toBe(text.length);
  });

  it.each([
    [
      "a chapter that lists a document",
      "\\begin{lstlisting}\n\\begin{document}\n\\end{lstlisting}\n",
      null,
    ],
    ["a preamble that shows one in \\verb", "\\verb|\\begin{document}| \\begin{document}\nx", 24],
    ["a listing left open", "\\begin{verbatim}\n\\begin{document}", null],
    ["a listing in the body", "\\begin{document}\n\\begin{verbatim}\n\\begin{document}", 0],
  ])("the document of %s begins outside its verbatim text", (_, text, from) => {
    expect(findBeginDocument(text)?.from ?? null).toBe(from);
  });

  it("finds the start of a long document where a reading of the whole text finds it", () => {
    const filler = (length: number) => "\\newcommand{\\x}{y}\n".repeat(Math.ceil(length / 19));
    const begins = [
      "\\begin{document}\n",
      "\\begin{\ndocument\n}\n",
      "% \\begin{document}\n\\begin{document}\n",
      "\\begin{verbatim}\n\\begin{document}\n\\end{verbatim}\n\\begin{document}\n",
      "\\begin{verbatim}\n\\begin{document}\n",
      "\\verb|\\begin{document}| \\begin{document}\n",
    ];
    // Around the first stretch read, each of these lines comes to stand at every place.
    const places = Array.from(
      { length: 40 },
      (_, blanks) => `${filler(4066)}${" ".repeat(blanks)}`,
    );
    for (const before of ["", filler(16_400), filler(70_000), ...places]) {
      for (const begin of begins) {
        const text = `${before}${begin}${filler(20_000)}`;
        const whole = findBeginDocument(new Scanner(text));
        expect(findBeginDocument(text)?.from, `${before.length} ${begin}`).toBe(whole?.from);
      }
    }
  });
});

describe("macros", () => {
  it.each<[string, string, string[] | null]>([
    ["newcommand", tex`*{\x} [1][d]{a{b}}c`, [tex`{\x}`, " [1][d]", "{a{b}}", "c"]],
    ["def", tex`\y#1#2{#2}`, [tex`\y`, "#1#2", "{#2}", ""]],
    ["newenvironment", tex`{e}{<}{>}`, ["{e}", "", "{<}", "{>}", ""]],
    ["let", tex`\a = \b{}`, [tex`\a`, tex` = \b`, "{}"]],
    ["newcommand", tex`{\x}`, null],
    ["newcommand", "\n\n\\x{a}", null],
  ])("reads the head of %s%s", (command, after, expected) => {
    const head = readDefinitionHead(after, command);
    const slices = head && [
      after.slice(head.name.from, head.name.to),
      after.slice(head.name.to, head.headEnd),
      ...head.bodies.map(({ open, close }) => after.slice(open, close + 1)),
      after.slice(head.end),
    ];
    expect(slices).toEqual(expected);
  });

  it("reads every form of definition", () => {
    const text = tex`\newcommand*\a[2][x]{#1}\def\b#1#2{y}\let\c=\d \newenvironment{e}{<}{>}\newcommand{\f}`;
    expect(
      findDefinitions(text).map(({ name, arity, optional, bodies }) => [
        name,
        arity,
        optional,
        bodies.length,
      ]),
    ).toEqual([
      ["a", 2, "x", 1],
      ["b", 2, null, 1],
      ["c", 0, null, 0],
      ["e", 0, null, 2],
    ]);
  });

  it("fills in arguments and keeps a parameter that has none", () => {
    expect(applyArguments({ body: tex`#1#2#3\#1`, arity: 3, optional: "o" }, ["a"])).toBe(
      tex`oa#3\#1`,
    );
  });

  it("keeps an argument from running into the command before its parameter", () => {
    const macro = { body: tex`\texttt{\textbackslash#1}\S#2`, arity: 2 };
    expect(applyArguments(macro, ["cite", "2"])).toBe(tex`\texttt{\textbackslash cite}\S2`);
  });

  it("keeps a value from running into a command", () => {
    expect(expandMacros(tex`\bf\a \\a \b{}c`, macros({ a: "x", b: tex`\ss` }))).toBe(
      tex`\bf x\\a \ss{}c`,
    );
  });

  it("bounds a macro that repeats itself", () => {
    expect(expandMacros(tex`\a`, macros({ a: tex`.\a` }))).toBe(tex`......\a`);
    expect(expandMacros(tex`\a`, macros({ a: tex`\a`.repeat(100) })).length).toBeLessThan(200_000);
  });

  it.each([
    [tex`\equal{\n}{ 2 }`, true],
    [tex`\n > 3`, false],
    [tex`\value{page} = 1`, null],
    [tex`\boolean{x}`, null],
  ])("decides %s", (test, truth) => expect(evaluateTest(test, macros({ n: "2" }))).toBe(truth));

  // The positions of the closed conditions' `\if…`: a condition that `\newif` names is none.
  it.each([
    [tex`\newif\ifdraft \ifdraft a\fi`, [15]],
    [tex`\newif  \ifdraft \ifx a\fi`, [17]],
    ["\\newif\n\t\\ifdraft\\fi", []],
    [tex`\newiffy\ifdraft a\fi`, [8]],
    [tex`\newif x\ifdraft a\fi`, [8]],
    [tex`\newif           \ifdraft a\fi`, [17]],
    [tex`\ifcase1 a\or b \ifcase2 c`, []],
  ])("matches the conditions of %j", (text, starts) =>
    expect([...matchConditions(new Scanner(text)).keys()]).toEqual(starts),
  );
});

it("edits by changes", () => {
  const text = "a\n  \\x \nb \\x";
  expect(
    applyChanges(
      text,
      findCommands(text, "x").map((command) => removeWithLine(text, command)),
    ),
  ).toBe("a\nb ");
  expect(singleChange("aaa", "aaaa")).toEqual({ from: 3, to: 3, insert: "a" });
});

it("prints accents, counters and lengths", () => {
  expect(composeAccents(tex`\"o\'{\i}\c{c}\v s\ss{}e\ldots\label`)).toBe(tex`öíçšße\ldots\label`);
  expect([
    formatCounter(28, "Alph"),
    formatCounter(1994, "roman"),
    formatCounter(0, "Roman"),
  ]).toEqual(["AB", "mcmxciv", ""]);
  expect(["1,5em", tex`-.5\textwidth`, "3pt plus 1fil", "em"].map(lengthPoints)).toEqual([
    18,
    -215,
    3,
    null,
  ]);
});
