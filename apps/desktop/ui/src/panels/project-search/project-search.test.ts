import { describe, expect, it, vi } from "vitest";
import { ProjectSearch, SEARCH_PAUSE_MS } from "./project-search.svelte";

function panel(disk: Record<string, string>, open = new Map<string, string>()) {
  const read = vi.fn(async (path: string) => {
    if (!(path in disk) || disk[path] === "") throw new Error("gone");
    return disk[path];
  });
  const onReplace = vi.fn(async () => {});
  const search = new ProjectSearch({
    paths: () => Object.keys(disk),
    open: () => open,
    read,
    onOpenHit: vi.fn(),
    onReplace,
  });
  return { search, read, onReplace };
}

describe("the project search panel", () => {
  it("reads each closed file once, prefers open texts and leaves out what can't be read", async () => {
    const { search, read } = panel(
      { "a.tex": "tide", "b.tex": "tide tide", "gone.tex": "" },
      new Map([["b.tex", "no match"]]),
    );
    search.edit({ search: "tide" });
    await search.search();
    search.edit({ search: "tid" });
    await search.search();
    expect(search.results.groups.map(({ path }) => path)).toEqual(["a.tex"]);
    expect(search.summary).toBe("1 match in 1 file");
    expect(read.mock.calls.map(([path]) => path).sort()).toEqual(["a.tex", "gone.tex", "gone.tex"]);
    search.dispose();
  });

  it("waits for a pause in typing", async () => {
    vi.useFakeTimers();
    const { search } = panel({ "a.tex": "one two" });
    search.edit({ search: "one" });
    search.edit({ search: "two" });
    await vi.advanceTimersByTimeAsync(SEARCH_PAUSE_MS - 1);
    expect(search.results.total).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    vi.useRealTimers();
    expect(search.results.groups[0].hits.map(({ match }) => match)).toEqual(["two"]);
  });

  it("keeps the keys on expanded groups, wrapping at both ends", async () => {
    const { search } = panel({ "a.tex": "x x", "b.tex": "x" });
    search.edit({ search: "x" });
    await search.search();
    search.move(-1);
    expect(search.selectedHit?.path).toBe("b.tex");
    search.toggleGroup("a.tex");
    expect(search.visibleHits).toHaveLength(1);
    search.move(1);
    expect(search.selectedHit?.path).toBe("b.tex");
    search.dispose();
  });

  it("hands over a plan of every file with matches, and searches again afterwards", async () => {
    const { search, onReplace } = panel({ "a.tex": "x", "b.tex": "y", "c.tex": "xx" });
    search.edit({ search: "x", replace: "z" });
    await search.search();
    await search.replaceAll();
    const [[, plan]] = onReplace.mock.calls as unknown as [[unknown, { path: string }[]]];
    expect(plan.map(({ path }) => path)).toEqual(["a.tex", "c.tex"]);
    search.dispose();
  });

  it("starts no search while a replace goes from file to file", async () => {
    const open = new Map([["a.tex", "x"]]);
    const { search, onReplace } = panel({ "a.tex": "x", "b.tex": "x" }, open);
    search.edit({ search: "x", replace: "z" });
    await search.search();
    onReplace.mockImplementation(async () => {
      open.set("a.tex", "z");
      await search.search();
      expect(search.summary).toBe("2 matches in 2 files");
      open.set("b.tex", "z");
    });
    await search.replaceAll();
    expect(search.summary).toBe("No matches");
    search.dispose();
  });
});
