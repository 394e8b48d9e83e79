import { describe, expect, it } from "vitest";
import { editsFor, hitAt, planReplace, replaceQuestion, searchProject } from "./project-search";
import { applyReplacements, EMPTY_SEARCH, type SearchSpec } from "./search";

const spec = (search: string, more: Partial<SearchSpec> = {}): SearchSpec => ({
  ...EMPTY_SEARCH,
  search,
  ...more,
});

describe("a hit's line and context", () => {
  it.each([
    ["a\n  \tlead x tail", "x", { line: 2, before: "lead ", match: "x", after: " tail" }],
    [
      "one two three four five six seven target rest",
      "target",
      { before: "...five six seven ", match: "target" },
    ],
    ["start \\textit{a\nb} more", "\\textit{a\nb}", { line: 1, match: "\\textit{a", after: "" }],
    [`x${"y".repeat(100)}`, "x", { after: `${"y".repeat(80)}...` }],
  ])("%j", (text, match, expected) => {
    const from = text.indexOf(match);
    expect(hitAt("a.tex", text, from, from + match.length)).toMatchObject(expected);
  });
});

describe("searching a project", () => {
  it("groups hits by file in the given order and leaves out files without any", () => {
    const results = searchProject(
      [
        { path: "b.tex", text: "Foo foo" },
        { path: "a.tex", text: "none" },
        { path: "c.bib", text: "foo" },
      ],
      spec("foo", { caseSensitive: true }),
    );
    expect(results.groups.map(({ path, hits }) => [path, hits.length])).toEqual([
      ["b.tex", 1],
      ["c.bib", 1],
    ]);
    expect(results).toMatchObject({ total: 2, capped: false, invalid: false });
    expect(results.groups[0].hits[0].id).toBe("b.tex:4");
  });

  it("stops at 2,000 hits and never searches the later files", () => {
    const results = searchProject(
      [
        { path: "a.tex", text: "x".repeat(2000) },
        { path: "b.tex", text: "x" },
      ],
      spec("x"),
    );
    expect(results.groups.map(({ path }) => path)).toEqual(["a.tex"]);
    expect(results).toMatchObject({ total: 2000, capped: true });
  });

  it("reports an invalid pattern and finds nothing for an empty search", () => {
    const files = [{ path: "a.tex", text: "(" }];
    expect(searchProject(files, spec("(", { regexp: true }))).toMatchObject({
      groups: [],
      invalid: true,
    });
    expect(searchProject(files, spec(""))).toMatchObject({ groups: [], invalid: false });
  });
});

describe("replacing across the project", () => {
  const textit = spec(String.raw`\\textit\{(\w+)\}`, {
    regexp: true,
    replace: String.raw`\\emph{$1}`,
  });

  it("plans only the files that change, and asks in numbers", () => {
    const plan = planReplace(
      [
        { path: "a.tex", text: "\\textit{a} and \\textit{b}" },
        { path: "b.tex", text: "nothing" },
      ],
      textit,
    );
    expect(plan.map(({ path, edits }) => [path, edits.length])).toEqual([["a.tex", 2]]);
    expect(applyReplacements(plan[0].base, plan[0].edits)).toBe("\\emph{a} and \\emph{b}");
    expect(replaceQuestion(plan)).toBe("Replace 2 matches in 1 file?");
  });

  it("works the edits out again on a text that changed after the search", () => {
    const [plan] = planReplace([{ path: "a.tex", text: "\\textit{a}" }], textit);
    const changed = "new line\n\\textit{a}";
    expect(applyReplacements(changed, editsFor(plan, changed, textit))).toBe("new line\n\\emph{a}");
    expect(editsFor(plan, plan.base, textit)).toBe(plan.edits);
  });
});
