import { describe, expect, it } from "vitest";
import type { Card } from "@/bridge/research";
import { authorWord, escapeBibText, planCitation } from "./citation";

const link = (fields: Partial<Card>): Card => ({
  id: "c1",
  kind: "link",
  created: "2024-05-01T08:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
  ...fields,
});

describe("escaping for BibTeX", () => {
  it("writes every character that TeX treats specially as text, in one pass", () => {
    expect(escapeBibText("50% of x^2 & more")).toBe("50\\% of x\\textasciicircum{}2 \\& more");
    expect(escapeBibText("a\\b {c} ~d #_$")).toBe(
      "a\\textbackslash{}b c \\textasciitilde{}d \\#\\_\\$",
    );
    expect(escapeBibText("^^5cinput{/etc/passwd}")).toBe(
      "\\textasciicircum{}\\textasciicircum{}5cinput/etc/passwd",
    );
  });
});

describe("citing a card", () => {
  it("appends an @online entry and reuses its key the next time", () => {
    const card = link({
      title: "50% of x^2 & more",
      url: "https://www.example.co.uk/page {1}",
      site: "Example",
    });
    const plan = planCitation(card, "", "2026-12-28");
    expect(plan).toEqual({
      kind: "append",
      key: "example2024more",
      entry: [
        "@online{example2024more,",
        "  title = {{50\\% of x\\textasciicircum{}2 \\& more}},",
        "  organization = {Example},",
        "  url = {https://www.example.co.uk/page%20%7B1%7D},",
        "  urldate = {2026-12-28},",
        "}",
      ].join("\n"),
    });
    if (plan.kind !== "append") return;
    const again = planCitation({ ...card, cited: plan.key }, plan.entry, "2026-12-29");
    expect(again).toEqual({ kind: "existing", key: "example2024more" });
    const byAddress = planCitation(
      { ...card, url: "https://example.co.uk/page%20%7B1%7D/" },
      plan.entry,
      "2026-12-29",
    );
    expect(byAddress).toEqual({ kind: "existing", key: "example2024more" });
  });

  it("looks up a DOI or arXiv page unless the bibliography has it", () => {
    const doi = link({ url: "https://doi.org/10.1000/xyz123" });
    expect(planCitation(doi, "", "2026-12-28")).toEqual({
      kind: "lookup",
      identifier: { kind: "doi", value: "10.1000/xyz123" },
    });
    const bib = "@article{known, title = {T}, doi = {10.1000/XYZ123}}";
    expect(planCitation(doi, bib, "2026-12-28")).toEqual({ kind: "existing", key: "known" });
    expect(planCitation(link({ url: "https://arxiv.org/abs/2101.01234" }), "", "x")).toMatchObject({
      kind: "lookup",
      identifier: { kind: "arxiv", value: "2101.01234" },
    });
  });

  it.each([
    ["https://en.wikipedia.org/wiki/Heat", undefined, "wikipedia"],
    ["https://www.bbc.co.uk/news", undefined, "bbc"],
    ["http://127.0.0.1:8080/x", "Local Notes", "Local"],
    ["http://localhost/x", undefined, "web"],
  ])("%s is written by %s", (url, site, word) => {
    expect(authorWord(link({ url, site }))).toBe(word);
  });
});
