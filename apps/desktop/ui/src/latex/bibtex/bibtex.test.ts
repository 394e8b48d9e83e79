import { expect, it } from "vitest";
import { appendEntry, makeCitationKey, prepareEntry } from "./adding";
import { arxivToBibtex } from "./arxiv";
import { readBibEntries, shortCitation } from "./entries";
import { findEntryByIdentifier, recogniseIdentifier } from "./identifiers";

const BIB = String.raw`
@string{j = "Journal"}
@Article{one, Author = {M{\"u}ller, J\"org and {Barnes and Noble} and Jan van der Berg},
  title = "The {\TeX}book of {"}\emph {Stra\ss en}~{\c{c}}", date = {2020-05-01},
  journaltitle = {A \& B}, pages = {1--5}, doi = { 10.1000/AB\_C }}
@book(two, editor = {{The Big Institute}}, year = 1984, eprint = {2101.01234v2})
@misc{three, author = {Jan van der Berg and Vedir, Z.}, note = {see @misc{inner, x}}}
@misc{open, title = {Half {typed`;

it("reads entries leniently and cleans their fields", () => {
  const entries = readBibEntries(BIB);
  expect(entries.get("one")).toMatchObject({
    type: "article",
    title: 'The TeXbook of "Straßen ç',
    year: "2020",
    container: "A & B",
    pages: "1-5",
    doi: "10.1000/ab_c",
  });
  expect([...entries.values()].map(shortCitation)).toEqual([
    "Müller et al. 2020",
    "The Big Institute 1984",
    "van der Berg and Vedir",
    "Half typed",
  ]);
  expect(findEntryByIdentifier(BIB, { kind: "arxiv", value: "2101.01234" })?.key).toBe("two");
});

it.each([
  ["doi:10.1000/XYZ123.", "doi 10.1000/xyz123"],
  ["10.48550/arXiv.2101.01234", "arxiv 2101.01234"],
  ["https://doi.org/10.48550/arXiv.2101.01234", "arxiv 2101.01234"],
  ["https://arxiv.org/pdf/2101.01234v2.pdf", "arxiv 2101.01234"],
  ["2101.01234v2", "arxiv 2101.01234"],
  ["hep-th/9901001", "arxiv hep-th/9901001"],
  ["arxiv.org/abs/math.GT/0309136v1", "arxiv math.GT/0309136"],
  ["https://doi.org/10.1000/xyz123?x=1", "doi 10.1000/xyz123"],
  ["https://link.example.org/article/10.1000/abc.9#refs", "doi 10.1000/abc.9"],
  ["10.1000/with?mark", "doi 10.1000/with?mark"],
  ["see 2101.01234", null],
  ["  ", null],
])("recognises %j", (text, expected) => {
  const identifier = recogniseIdentifier(text);
  expect(identifier && `${identifier.kind} ${identifier.value}`).toBe(expected);
});

it("makes keys that are free", () => {
  const entry = { authors: ["van der Berg, Jan"], year: "2001", title: "A Study of Things" };
  const taken = new Set<string>();
  for (let count = 0; count < 28; count++) taken.add(makeCitationKey(entry, taken));
  expect([0, 1, 27].map((index) => [...taken][index])).toEqual([
    "vanderberg2001study",
    "vanderberg2001studya",
    "vanderberg2001study2",
  ]);
});

it("tidies a one-line entry under a new key and appends it", () => {
  const bib = "@misc{anon2020cats, note={x}}\n\n\n";
  const prepared = prepareEntry(
    ' @ARTICLE{X_20, Title="Cats, $& dogs", year=2020, month=jan }',
    bib,
  );
  expect(appendEntry(bib, prepared?.text ?? "")).toBe(
    '@misc{anon2020cats, note={x}}\n\n@article{anon2020catsa,\n  title = "Cats, $& dogs",\n  year = 2020,\n  month = jan,\n}\n',
  );
  expect(prepareEntry("<html>", bib)).toBeNull();
});

it("turns an arXiv answer into an entry", () => {
  const feed = (entry: string) => `<feed><title>Query</title><entry>${entry}</entry></feed>`;
  const paper = feed(`<published>2021-01-04</published><title>Q&amp;A for
    <![CDATA[a_b]]> &amp;lt; &#233;</title><author><name>A. One</name></author><author><name>B. Two</name></author>
    <arxiv:primary_category xmlns:arxiv="x" term="cs.CL"/>`);
  expect(arxivToBibtex(paper, "2101.01234")?.split("\n").slice(0, 7)).toEqual([
    "@misc{arxiv,",
    "  author = {A. One and B. Two},",
    "  title = {{Q\\&A for a\\_b \\&lt; é}},",
    "  year = {2021},",
    "  eprint = {2101.01234},",
    "  archiveprefix = {arXiv},",
    "  primaryclass = {cs.CL},",
  ]);
  expect(arxivToBibtex(feed("<title>Error</title>"), "1")).toBeNull();
});
