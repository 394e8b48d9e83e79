// @vitest-environment jsdom
import { mount, unmount } from "svelte";
import { expect, it, test, vi } from "vitest";
import { loadsBiblatex, mergeExport } from "@/latex/bibtex/zotero-export";
import {
  citedNotice,
  ZoteroCiter,
  type CiteDone,
  type CiterOptions,
  type LocalZotero,
} from "./zotero-citer.svelte";
import CiteZoteroDialog from "./CiteZoteroDialog.svelte";

const ADA = "@book{ada,\n  title = {Notes},\n  doi = {10.1000/ADA},\n}";
const BOB = "@article{bob,\n  title = {Engines},\n}";

test("an export adds only the works that no bibliography file has, by key or by DOI", () => {
  const exported = [
    "@comment{jabref-meta: x}",
    ADA.replace("ada,", "ada2024,"),
    "  @string{j = {Journal}}",
    BOB,
    "@misc{broken",
  ].join("\n\n");
  const others = "@book{lovelace1843, title={Notes}, doi={10.1000/ada}}";
  const merged = mergeExport(exported, ["ada2024", "bob", "bob", "broken"], "", others);
  expect(merged.added).toEqual(["bob"]);
  expect(merged.cite).toEqual(["lovelace1843", "bob", "broken"]);
  expect(merged.missing).toEqual(["broken"]);
  expect(merged.bib).toBe(`${BOB}\n`);

  const again = mergeExport(exported, ["ada2024", "bob"], merged.bib, others);
  expect(again).toEqual({ bib: merged.bib, cite: ["lovelace1843", "bob"], added: [], missing: [] });
  const target = "% my references\n@book{old, title={Old}}\n\n\n";
  expect(mergeExport(ADA, ["ada"], target, "").bib).toBe(
    `% my references\n@book{old, title={Old}}\n\n${ADA}\n`,
  );
});

it.each([
  ["\\usepackage[style=apa, backend=biber] {biblatex}\n\\begin{document}", true],
  ["\\usepackage{natbib}\n% \\usepackage{biblatex}\n\\begin{document}", false],
  ["\\begin{document}\n\\usepackage{biblatex}", false],
])("knows a biblatex document: %s", (root, biblatex) => {
  expect(loadsBiblatex(root)).toBe(biblatex);
});

it.each<[Omit<CiteDone, "target">, string]>([
  [{ cite: ["a", "b"], added: [], missing: [] }, "The bibliography already had every entry."],
  [{ cite: ["a"], added: ["a"], missing: [] }, "Added 1 new entry to refs.bib."],
  [
    { cite: ["a", "b", "c"], added: ["a", "b"], missing: ["c"] },
    "Added 2 new entries to refs.bib. Zotero sent no usable entry for c, so it wasn't added.",
  ],
  [
    { cite: ["a", "b"], added: [], missing: ["a", "b"] },
    "Zotero sent no usable entry for a, b, so they weren't added.",
  ],
])("the notice after citing tells what was added", (done, detail) => {
  expect(citedNotice({ ...done, target: "refs.bib" })).toEqual([
    `Cited ${done.cite.join(", ")}`,
    detail,
  ]);
});

/** A Zotero whose picker answers when the test says so. */
function citerWith(zotero: Partial<LocalZotero>, options: Partial<CiterOptions> = {}) {
  let bib = "";
  const answerPick: ((keys: string[] | null) => void)[] = [];
  const all: CiterOptions = {
    zotero: {
      probe: async () => "ready",
      pick: () => new Promise((resolve) => answerPick.push(resolve)),
      cancel: vi.fn(async () => null),
      exportRecords: async () => BOB,
      ...zotero,
    },
    target: "refs.bib",
    biblatex: false,
    rewriteTarget: async (rewrite) => void (bib = rewrite(bib)),
    others: () => "",
    raiseWindow: () => Promise.reject(new Error("The window manager said no.")),
    onDone: vi.fn(),
    onClose: vi.fn(),
    ...options,
  };
  const citer = new ZoteroCiter(all);
  const pick = async (keys: string[] | null) => {
    await vi.waitFor(() => expect(answerPick.length).toBe(1));
    answerPick.shift()?.(keys);
  };
  return { citer, all, pick, bib: () => bib };
}

test("a pick is cited although the window can't be raised, and answers after closing are dropped", async () => {
  const { citer, all, pick, bib } = citerWith({});
  const running = citer.run();
  await pick(["bob"]);
  await running;
  expect(all.onDone).toHaveBeenCalledWith({
    cite: ["bob"],
    added: ["bob"],
    missing: [],
    target: "refs.bib",
  });
  expect(all.onClose).toHaveBeenCalledTimes(1);
  // Closed first, so that the focus is back where the citation goes.
  expect(vi.mocked(all.onClose).mock.invocationCallOrder[0]).toBeLessThan(
    vi.mocked(all.onDone).mock.invocationCallOrder[0],
  );
  expect(bib()).toBe(`${BOB}\n`);

  const late = citerWith({});
  const waiting = late.citer.run();
  await vi.waitFor(() => expect(late.citer.phase).toBe("waiting"));
  late.citer.close();
  expect(late.all.zotero.cancel).toHaveBeenCalled();
  await late.pick(["bob"]);
  await waiting;
  expect(late.all.onDone).not.toHaveBeenCalled();
  expect(late.bib()).toBe("");
});

test("an unreadable target shows its failure, and nothing is cited", async () => {
  const failure = new Error("refs.bib: stream did not contain valid UTF-8");
  const { citer, all, pick } = citerWith({}, { rewriteTarget: () => Promise.reject(failure) });
  const running = citer.run();
  await pick(["bob"]);
  await running;
  expect([citer.phase, citer.error]).toEqual(["error", failure.message]);
  expect(all.onDone).not.toHaveBeenCalled();
  expect(all.onClose).not.toHaveBeenCalled();
});

test("a missing Zotero can be tried again, and an empty pick closes", async () => {
  const probe = vi.fn<LocalZotero["probe"]>().mockResolvedValueOnce("notRunning");
  probe.mockResolvedValueOnce("noBetterBibtex").mockResolvedValue("ready");
  const { citer, all, pick } = citerWith({ probe });
  await citer.run();
  expect([citer.phase, citer.status, citer.canRetry]).toEqual(["missing", "notRunning", true]);
  await citer.run();
  expect(citer.status).toBe("noBetterBibtex");
  const running = citer.run();
  await pick([]);
  await running;
  expect(all.onClose).toHaveBeenCalled();
  expect(all.onDone).not.toHaveBeenCalled();
});

test("Escape closes the dialog while Zotero is looked for, and not while adding", async () => {
  const hang = () => new Promise<never>(() => {});
  const escape = () =>
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true }));
  for (const [zotero, phase, closes] of [
    [{ probe: hang }, "Looking for Zotero...", 1],
    [{ pick: async () => ["bob"], exportRecords: hang }, "Adding the references", 0],
  ] as const) {
    const { all } = citerWith(zotero);
    const view = mount(CiteZoteroDialog, { target: document.body, props: all });
    await vi.waitFor(() => expect(document.body.textContent).toContain(phase), 10_000);
    escape();
    expect(all.onClose).toHaveBeenCalledTimes(closes);
    await unmount(view);
  }
});
