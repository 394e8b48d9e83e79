// @vitest-environment jsdom
import { openSession } from "@test/session";
import { describe, expect, it, vi } from "vitest";
import { canMoveInto } from "./drag.svelte";
import { includeCommand } from "./file-kinds";
import { FileTree } from "./file-tree.svelte";
import { gitMarks } from "./git-marks";
import { TreeKeys } from "./keys";
import { rowActions } from "./menu";
import { pathProblem } from "./naming.svelte";

async function openTree() {
  const others = ["main.pdf", "b10.tex", "B2.tex", "text/one.tex", "fig/plot.png"];
  const { core, session } = await openSession({
    "main.tex": "\\documentclass{book}",
    "slides.tex": "% talk\n\\documentclass{beamer}",
    ...Object.fromEntries(others.map((path) => [path, ""])),
  });
  const viewers = { edit: vi.fn(), quickLook: vi.fn() };
  const tree = new FileTree(session, viewers);
  await tree.reload();
  const row = (path: string | null) => tree.items.find((item) => item.path === path)!;
  return { core, session, tree, viewers, row, paths: () => tree.items.map(({ path }) => path) };
}

describe("the file tree", () => {
  it("is sorted as a person would, and can be walked by keyboard", async () => {
    const { tree, viewers, row, paths } = await openTree();
    expect(paths()).toEqual(["fig", "text", "B2.tex", "b10.tex", "main.tex", "slides.tex"]);
    const keys = new TreeKeys(tree);
    tree.focus("fig");
    const press = (...pressed: string[]) => {
      for (const key of pressed)
        keys.press(new KeyboardEvent("keydown", { key }), row(tree.focused));
      return tree.focused;
    };
    expect(press("ArrowUp", "ArrowRight", "ArrowRight", " ")).toBe("fig/plot.png");
    expect(viewers.quickLook).toHaveBeenCalledWith("fig/plot.png");
    expect(press("ArrowLeft", "ArrowLeft", "ArrowDown")).toBe("text");
    expect(press("b", "1", "x")).toBe("b10.tex");
    expect(press("End", "ArrowDown")).toBe("slides.tex");
  });

  it("keeps a refused name in its field, and opens the file it creates", async () => {
    const { session, tree } = await openTree();
    tree.startCreating("file", "text");
    const naming = tree.naming!;
    naming.value = "One.TEX";
    await naming.submit();
    expect([tree.naming, naming.error]).toEqual([naming, "text/One.TEX already exists."]);
    naming.value = " deep/new.tex ";
    await naming.submit();
    const created = "text/deep/new.tex";
    expect([tree.naming, tree.tabStop, session.active]).toEqual([null, created, created]);
  });

  it("keeps a renamed folder open", async () => {
    const { tree, row, paths } = await openTree();
    tree.setExpanded("text", true);
    tree.startRenaming(row("text"));
    tree.naming!.value = "Text/";
    await tree.naming!.leave();
    expect(paths()).toContain("Text/one.tex");
    expect(localStorage.getItem("file-tree-expanded:/project")).toBe('["Text"]');
  });

  it("ends an empty new name quietly when the focus leaves, and asks for an emptied rename", async () => {
    const { tree, row } = await openTree();
    tree.startCreating("file", "text");
    await tree.naming!.leave();
    expect(tree.naming).toBeNull();

    tree.startRenaming(row("main.tex"));
    const naming = tree.naming!;
    naming.value = "  ";
    await naming.leave();
    expect([tree.naming, naming.error]).toEqual([naming, "Enter a name."]);
    // The message is the answer: leaving again ends the naming row.
    await naming.leave();
    expect(tree.naming).toBeNull();
  });

  it("offers to make only another whole document the main file", async () => {
    const { tree, row } = await openTree();
    const offered = async (path: string) =>
      (await rowActions(tree, row(path))).some(({ label }) => label === "Set as root file");
    const candidates = ["slides.tex", "main.tex", "B2.tex"];
    expect(await Promise.all(candidates.map(offered))).toEqual([true, false, false]);
  });
});

it.each([
  ["text/", "Enter a name."],
  ["/etc/x", "Use a path inside the project."],
  ["a/../b", "Use a path inside the project."],
  ["a/.b", "Names that start with a dot are hidden."],
  ["c:x", "Names can't contain \\ or :."],
])("refuses the name %s", (path, problem) => {
  expect(pathProblem(path, [])).toBe(problem);
});

it.each([
  ["thesis/a.tex", "\\input{a}"],
  ["fig/plot.pdf", "\\includegraphics{../fig/plot}"],
  ["fig/twin.pdf", "\\includegraphics{../fig/twin.pdf}"],
  ["thesis/a.eps", "\\includegraphics{a.eps}"],
  ["thesis/a.svg", "\\includesvg{a}"],
  ["thesis/a.gif", undefined],
])("copies %s as a command", (path, command) => {
  expect(includeCommand(path, "thesis/", [path, "fig/twin.png"])?.text).toBe(command);
});

it("moves nothing into itself or to where it is", () => {
  const targets = ["a/b", "a/b/c", "a", "a/bc", ""];
  expect(targets.filter((folder) => canMoveInto("a/b", folder))).toEqual(["a/bc", ""]);
});

it("sums up the Git status of a folder", () => {
  const marks = gitMarks(
    new Map([
      ["a/new.tex", "untracked"],
      ["a/b/gone.tex", "deleted"],
      ["a/x.log", "ignored"],
    ] as const),
  );
  expect(marks.get("a")).toMatchObject({ status: "modified", text: "Contains 2 changed files" });
});
