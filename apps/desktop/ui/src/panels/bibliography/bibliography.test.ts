// @vitest-environment jsdom
import { EditorState } from "@codemirror/state";
import { openSession } from "@test/session";
import { flushSync, mount, tick, unmount } from "svelte";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import { BEFORE_TEXT, citeAt } from "@/editor/citation";
import { findDuplicates } from "@/latex/bibtex/duplicates";
import { citedKeys } from "@/latex/citations/cited-keys";
import BibliographyPanel from "./BibliographyPanel.svelte";
import { Bibliography, listEntries, matchesQuery, stepSelection } from "./bibliography.svelte";

const MAIN = "\\documentclass{article}\n\\begin{document}\n\\cite{vedir1984}\n\\end{document}\n";
const REFS = `@book{vedir1984, author = {Vedir, Zoe}, title = {The Book}, year = 1984}

@article{lamport1994, author = {Lamport, Leslie}, title = {A System}, year = 1994,
  doi = {10.1000/Same}}
`;
const ATOM = `<feed><entry><title>Deep  Things</title><published>2023-01-02</published>
<author><name>Ada Writer</name></author></entry></feed>`;

describe("reading the bibliography", () => {
  it("finds the keys that the text cites, outside comments", () => {
    const text = String.raw`\citep[see][p.~4]{vedir1984, lamport1994} \parencite*{a}
% \cite{commented}
\nocite{b} \Textcite{c} \citation{} 50\% \cite{d}`;
    expect([...citedKeys([text])]).toEqual(["vedir1984", "lamport1994", "a", "b", "c", "d"]);
  });

  it("marks the later of two entries that are the same work", () => {
    const entries = listEntries(
      "refs.bib",
      `${REFS}@misc{again, doi = {10.1000/same}}
@misc{arxiv1, eprint = {2301.01234v3}} @misc{arxiv2, eprint = {2301.01234}}
@misc{t1, title = {On {T}rees!}, year = 2000} @misc{t2, title = {on trees}, year = 2000}
@misc{t3, title = {on trees}, year = 2001} @misc{blank1, title = {}} @misc{blank2, doi = {}}`,
    );
    expect(findDuplicates(entries)).toEqual(
      new Map([
        ["again", "lamport1994"],
        ["arxiv2", "arxiv1"],
        ["t2", "t1"],
      ]),
    );
    expect(entries.map(({ key, line }) => `${key}:${line}`).slice(0, 3)).toEqual([
      "vedir1984:1",
      "lamport1994:3",
      "again:5",
    ]);
  });

  it("searches every word in key, title, authors and year", () => {
    const [entry] = listEntries("refs.bib", REFS);
    expect(["vedir 1984", "BOOK zoe", ""].map((query) => matchesQuery(entry, query))).toEqual([
      true,
      true,
      true,
    ]);
    expect(matchesQuery(entry, "vedir 1994")).toBe(false);
  });

  it("keeps the selection inside the list", () => {
    expect([
      stepSelection("ArrowUp", 0, 3),
      stepSelection("ArrowDown", 2, 3),
      stepSelection("ArrowDown", 0, 3),
      stepSelection("Enter", 0, 3),
    ]).toEqual([0, 2, 1, null]);
  });
});

describe("citing", () => {
  it("refuses the main file's preamble", () => {
    const at = (anchor: number) => EditorState.create({ doc: MAIN, selection: { anchor } });
    expect(citeAt(at(5), "k", true)).toBe(BEFORE_TEXT);
    expect(citeAt(at(5), "k", false)).toMatchObject({ changes: { insert: "\\cite{k}" } });
    expect(citeAt(at(MAIN.indexOf("\\cite")), "k", true)).toMatchObject({
      changes: { from: MAIN.indexOf("\\cite"), insert: "\\cite{k}" },
    });
  });
});

describe("the panel", () => {
  async function panelOn(files: Record<string, string>) {
    const opened = await openSession({ "main.tex": MAIN, ...files });
    const panel = new Bibliography(opened.session);
    await panel.load();
    return { ...opened, panel };
  }

  it("lists entries and tells the unused ones", async () => {
    const { panel } = await panelOn({ "refs.bib": REFS });
    expect(panel.heading).toBe("2 entries");
    expect(panel.unused.map(({ key }) => key)).toEqual(["lamport1994"]);
    panel.filter = "unused";
    panel.query = "nothing";
    expect(panel.shown).toEqual([]);
  });

  it("adds a looked-up DOI once, under a free key", async () => {
    const { core, session, panel } = await panelOn({ "refs.bib": REFS });
    const asked: string[] = [];
    core.commands.lookup_doi = ({ doi }) => {
      asked.push(doi);
      return "\n@article{Vedir_1984, author={Zoe Vedir}, title={The Book}, year={1984}, doi={10.5555/ABC}}";
    };
    panel.edited("https://doi.org/10.5555/ABC.");
    await panel.find();
    expect(asked).toEqual(["10.5555/abc"]);
    expect(panel.lookup).toMatchObject({
      state: "found",
      prepared: { key: "vedir1984book" },
      target: "refs.bib",
    });
    expect(await panel.add()).toBe("vedir1984book");
    expect(session.buffers.text("refs.bib")).toBe(
      `${REFS}\n@article{vedir1984book,\n  author = {Zoe Vedir},\n  title = {The Book},\n  year = {1984},\n  doi = {10.5555/ABC},\n}\n`,
    );
    expect([panel.input, panel.lookup.state, panel.entries.length]).toEqual(["", "idle", 3]);

    panel.edited("doi:10.5555/abc");
    await panel.find();
    expect(panel.lookup).toEqual({ state: "exists", key: "vedir1984book", file: "refs.bib" });
  });

  it("appends a found entry once when Add is pressed again before the write ends", async () => {
    const { core, session, panel } = await panelOn({ "refs.bib": REFS });
    core.commands.lookup_doi = () => "@misc{Once, title = {Once}, doi = {10.5555/once}}";
    panel.edited("10.5555/once");
    await panel.find();
    expect(await Promise.all([panel.add(), panel.add()])).toEqual(["anononce", null]);
    const keys = listEntries("refs.bib", session.buffers.text("refs.bib")!).map(({ key }) => key);
    expect(keys).toEqual(["vedir1984", "lamport1994", "anononce"]);
  });

  it("drops the answer of a lookup that Escape gave up", async () => {
    const { core, panel } = await panelOn({ "refs.bib": REFS });
    let answer = (_entry: string) => {};
    core.commands.lookup_doi = () => new Promise<string>((resolve) => (answer = resolve));
    panel.edited("10.5555/late");
    const finding = panel.find();
    await vi.waitFor(() => expect(panel.lookup.state).toBe("busy"));
    panel.clear();
    expect([panel.input, panel.lookup.state]).toEqual(["", "idle"]);
    answer("@misc{late, title = {Late}, doi = {10.5555/late}}");
    await finding;
    expect(panel.lookup.state).toBe("idle");
    expect(await panel.add()).toBeNull();
  });

  it("builds arXiv entries and creates refs.bib when there is none", async () => {
    const { core, panel } = await panelOn({});
    core.commands.lookup_arxiv = ({ id }) => (id === "2301.00001" ? ATOM : "<feed></feed>");
    panel.edited("arXiv:2301.00002v2");
    await panel.find();
    expect(panel.lookup).toEqual({
      state: "error",
      message: "arXiv has no paper with the id 2301.00002.",
    });
    panel.edited("https://arxiv.org/abs/2301.00001");
    await panel.find();
    expect(await panel.add()).toBe("writer2023deep");
    expect(core.files.get("refs.bib")).toMatch(
      /^@misc\{writer2023deep,\n {2}author = \{Ada Writer\}/,
    );
  });

  it("writes nothing when a lookup or a read fails", async () => {
    const latin = "@misc{m, title = {M\xfcller}}\n";
    const { core, panel } = await panelOn({ "refs.bib": latin });
    core.commands.lookup_doi = () => {
      throw "No record was found for the DOI 10.1000/x.";
    };
    panel.edited("10.1000/x");
    await panel.find();
    expect(panel.lookup).toEqual({
      state: "error",
      message: "No record was found for the DOI 10.1000/x.",
    });

    core.commands.lookup_doi = () => "@misc{n, title = {N}}";
    await panel.find();
    core.commands.read_text = ({ path }) => {
      throw `${path}: stream did not contain valid UTF-8`;
    };
    expect(await panel.add()).toBeNull();
    expect(panel.lookup).toEqual({
      state: "error",
      message:
        "refs.bib isn't UTF-8 text, so Orvu can't change it. Save it as UTF-8 in the program that wrote it.",
    });
    expect(core.files.get("refs.bib")).toBe(latin);
  });

  it("asks for an identifier it can read", async () => {
    const { panel } = await panelOn({});
    panel.edited("a paper about trees");
    await panel.find();
    expect(panel.lookup).toMatchObject({
      state: "error",
      message: /^Paste a DOI such as .* doi\.org link/,
    });
    panel.edited("x");
    expect(panel.lookup.state).toBe("idle");
  });
});

describe("the panel's list", () => {
  it("keeps one entry reachable by Tab when a search shortens the list", async () => {
    const { session } = await openSession({ "main.tex": MAIN, "refs.bib": REFS });
    const view = mount(BibliographyPanel, {
      target: document.body,
      props: { session, zoteroKeys: null, onCite: () => {}, onOpen: () => {}, onClose: () => {} },
    });
    onTestFinished(() => void unmount(view));
    const rows = () => [...document.querySelectorAll<HTMLElement>("[role=option]")];
    await expect.poll(() => rows().length).toBe(2);
    rows()[0].dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    flushSync();
    expect(rows()[1].tabIndex).toBe(0);
    const search = document.querySelector<HTMLInputElement>("input[type=search]")!;
    search.value = "vedir";
    search.dispatchEvent(new Event("input", { bubbles: true }));
    flushSync();
    await tick();
    expect(rows().map((row) => row.tabIndex)).toEqual([0]);
  });

  it("cites the row on Enter, and leaves Enter on its buttons to them", async () => {
    const { session } = await openSession({ "main.tex": MAIN, "refs.bib": REFS });
    const cited: string[] = [];
    const view = mount(BibliographyPanel, {
      target: document.body,
      props: {
        session,
        zoteroKeys: null,
        onCite: (key) => cited.push(key),
        onOpen: () => {},
        onClose: () => {},
      },
    });
    onTestFinished(() => void unmount(view));
    await expect.poll(() => document.querySelectorAll("[role=option]").length).toBe(2);
    const [row] = document.querySelectorAll<HTMLElement>("[role=option]");
    const enter = (target: Element) => {
      const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const buttons = [...row.querySelectorAll("button")];
    expect(buttons.map((button) => [button.textContent?.trim(), enter(button)])).toEqual([
      ["Cite", false],
      ["Open", false],
    ]);
    expect(cited).toEqual([]);
    expect(enter(row)).toBe(true);
    expect(cited).toEqual(["vedir1984"]);
  });
});
