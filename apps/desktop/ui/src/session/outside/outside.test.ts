// @vitest-environment jsdom
import { MemoryCore } from "@test/memory-core";
import { openSession } from "@test/session";
import { describe, expect, it, vi } from "vitest";
import type { OutsideChange } from "@/bridge/watch";
import { notices } from "@/kit/notices.svelte";
import { classify } from "./classify";
import { OutsideChanges } from "./outside-changes";

const FILES = {
  "main.tex": "\\documentclass{article}\\input{text/one}",
  "text/one.tex": "one",
  "text/two.tex": "two",
};
const [ONE, TWO] = ["text/one.tex", "text/two.tex"];

describe("classify", () => {
  const change = (kind: OutsideChange["kind"], path: string, from: string | null = null) => ({
    kind,
    path,
    from,
    folder: !path.includes("."),
  });

  it.each([
    [[change("modified", "main.pdf")], { build: false, structure: false }],
    [[change("modified", "research/notes.md")], { build: false }],
    [[change("modified", TWO)], { texts: [TWO], build: true, references: false }],
    [[change("created", "refs.bib")], { bibliography: true, references: true, structure: true }],
    [[change("removed", "text")], { gone: [ONE] }],
    [[change("removed", ONE), change("created", ONE)], { gone: [], reload: [ONE] }],
    [
      [change("modified", ONE), change("renamed", "parts", "text")],
      { moves: [{ from: ONE, to: "parts/one.tex" }], reload: ["parts/one.tex"] },
    ],
  ])("%j", (changes, expected) => {
    expect(classify(changes, ["main.tex", ONE], "main.tex")).toMatchObject(expected);
  });
});

describe("following outside changes", () => {
  it("moves edits along with a renamed folder, even when a save missed the file", async () => {
    const { core, session, changedOutside } = await openSession(FILES, [ONE]);
    session.buffers.edit(ONE, "edited");
    core.move("text", "parts");
    await session.saver.save();
    await changedOutside({ kind: "renamed", path: "parts", from: "text", folder: true });
    await vi.waitFor(() => expect(core.files.get("parts/one.tex")).toBe("edited"), 5000);
    expect(notices.current?.text).toBe(`${ONE} was moved to parts/one.tex outside Orvu.`);
  });

  it("remembers a chosen main file under its new name", async () => {
    const { core, session, changedOutside } = await openSession(FILES);
    await session.setRoot(TWO);
    core.move(TWO, "paper.tex");
    await changedOutside({ kind: "renamed", path: "paper.tex", from: TWO });
    expect(session.project.root).toBe("paper.tex");
    expect(localStorage.getItem("root-file:/project")).toBe("paper.tex");
  });

  it("raises a conflict when a file is moved onto one with edits", async () => {
    const { core, session, changedOutside } = await openSession(FILES, [ONE, TWO]);
    session.buffers.edit(TWO, "edited");
    core.move(ONE, TWO);
    await changedOutside({ kind: "renamed", path: TWO, from: ONE });
    expect([session.buffers.conflicts, session.buffers.text(TWO)]).toEqual([[TWO], "edited"]);
  });

  it("closes a deleted file, unless it has edits or is the main file", async () => {
    const { core, session, changedOutside } = await openSession(FILES, [ONE]);
    await session.select(TWO);
    session.buffers.edit(ONE, "edited");
    core.remove("text");
    await changedOutside({ kind: "removed", path: "text", folder: true });
    expect([session.active, session.buffers.missing]).toEqual(["main.tex", [ONE]]);

    core.remove("main.tex");
    await changedOutside({ kind: "removed", path: "main.tex" });
    expect([session.project.root, session.canClose("main.tex")]).toEqual(["main.tex", false]);
  });

  it("holds changes back while Orvu itself works on the files", async () => {
    const { core, session, changedOutside } = await openSession(FILES, [ONE]);
    const { followed } = await session.outside.holdWhile(async () => {
      core.put(ONE, "half done");
      const followed = changedOutside({ kind: "modified", path: ONE });
      await session.refreshFiles();
      expect(session.buffers.text(ONE)).toBe("one");
      core.put(ONE, "done");
      return { followed };
    });
    await followed;
    expect(session.buffers.text(ONE)).toBe("done");
  });
});

it("tells the writer when the folder can't be watched", async () => {
  const core = new MemoryCore({});
  core.commands.watch_start = () =>
    Promise.reject("Couldn't watch /project for changes: No space left on device (os error 28)");
  notices.clear();
  const outside = new OutsideChanges(async () => {});
  outside.watch(core.dir);
  await vi.waitFor(() =>
    expect(notices.current).toMatchObject({
      text: "Orvu can't watch this project's folder, so changes that other programs make won't show.",
      detail:
        "Couldn't watch /project for changes: No space left on device (os error 28). Open the project again to try once more.",
    }),
  );
  outside.dispose();
});
