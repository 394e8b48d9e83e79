// @vitest-environment jsdom
import { openSession } from "@test/session";
import { describe, expect, it, vi } from "vitest";
import { notices } from "@/kit/notices.svelte";
import { currentQuestion } from "@/kit/questions.svelte";
import { moveEntry, trashEntry } from "./operations";
import { restoreVersion, writeCopy } from "./restore";
import { extractSection, inlineFile } from "./section-moves";

const ONE = "text/one.tex";
const FILES = {
  "main.tex": "\\documentclass{book}\n\\input{text/one}\n",
  [ONE]: "\\section{Über & Ärger}\nText.\n\n\\section{Next}\n\\input{text/two}\n",
  "text/two.tex": "two\n",
};

/** Answers the next question and tells what it was. */
async function answer(button: string): Promise<string> {
  const question = await vi.waitUntil(currentQuestion);
  question.answer(button);
  return question.text;
}

describe("moving", () => {
  it("updates the references in open and closed files on request", async () => {
    const { core, session } = await openSession(FILES);
    await moveEntry(session, "text", "parts");
    expect(notices.current?.text).toBe("2 references in 2 files use the old path of text.");
    await notices.current?.actions[0].run();
    await session.saver.save();
    expect(core.files.get("main.tex")).toContain("\\input{parts/one}");
    expect(core.files.get("parts/one.tex")).toContain("\\input{parts/two}");
  });

  it("follows the main file and offers nothing", async () => {
    const { session } = await openSession(FILES);
    await moveEntry(session, "main.tex", "paper.tex");
    const { project, active } = session;
    expect([project.root, active, notices.current]).toEqual(["paper.tex", "paper.tex", null]);
  });
});

describe("the Trash", () => {
  async function trashEdited(prepare?: (commands: Record<string, unknown>) => void) {
    const opened = await openSession(FILES);
    await opened.session.select(ONE);
    opened.session.buffers.edit(ONE, "edited");
    prepare?.(opened.core.commands);
    const trashed = trashEntry(opened.session, "text");
    expect(await answer("Move to Trash")).toMatch(/^text holds files with unsaved changes\. /);
    return { ...opened, trashed };
  }

  it("gets the unsaved edits too", async () => {
    const { core, session, trashed } = await trashEdited();
    expect(await trashed).toBe(true);
    expect([core.trashed.get(ONE), session.active]).toEqual(["edited", "main.tex"]);
  });

  it("gets nothing when they cannot be saved", async () => {
    const { core, session, trashed } = await trashEdited((commands) => delete commands.write_text);
    await answer("OK");
    expect(await trashed).toBe(false);
    expect([core.trashed.size, session.buffers.text(ONE)]).toEqual([0, "edited"]);
  });
});

describe("sections", () => {
  const PLACE = { path: ONE, line: 2 };
  const MOVED = "sections/uber-and-arger.tex";
  const open = async () => {};

  it("go to their own file and come back unchanged", async () => {
    const { core, session } = await openSession(FILES);
    await extractSection(session, PLACE, open);
    expect(core.files.get(MOVED)).toBe("\\section{Über & Ärger}\nText.\n");
    expect(session.buffers.text(ONE)).toMatch(/^\\input\{sections\/uber-and-arger\}\n\n\\section/);

    await inlineFile(session, { path: ONE, line: 1 });
    expect(session.buffers.text(ONE)).toBe(FILES[ONE]);
    expect(notices.current?.actions.map(({ label }) => label)).toEqual(["Move to Trash"]);
  });

  it("take along what is typed while the new file is written", async () => {
    const { core, session } = await openSession(FILES);
    vi.spyOn(core.commands, "write_text").mockImplementationOnce(() =>
      session.buffers.edit(ONE, FILES[ONE].replace("Text.", "More text.")),
    );
    await extractSection(session, PLACE, open);
    expect(core.files.get(MOVED)).toContain("More text.");
  });

  it("stay where they are when the new file cannot be written", async () => {
    const { core, session } = await openSession(FILES);
    core.commands.write_text = () => Promise.reject("disk full");
    const moved = extractSection(session, PLACE, open);
    expect(await answer("OK")).toBe("disk full");
    await moved;
    expect(session.buffers.text(ONE)).toBe(FILES[ONE]);
  });
});

describe("restoring", () => {
  it("replaces the text only once the history has it", async () => {
    const { core, session } = await openSession(FILES);
    const buffer = await session.buffers.load(ONE);
    vi.spyOn(core.commands, "history_snapshot").mockRejectedValueOnce("disk full");
    await expect(restoreVersion(session, buffer, "old")).rejects.toBe("disk full");
    await restoreVersion(session, buffer, "old");
    expect(core.history).toMatchObject([{ reason: "restore", contents: FILES[ONE] }]);
    expect(buffer.current).toBe("old");

    // Removed by another program, and closed with it, while the history was shown.
    await session.close(ONE);
    await expect(restoreVersion(session, buffer, "older")).rejects.toThrow(`${ONE} was closed.`);
    expect(core.history).toHaveLength(1);
  });

  it("writes a copy over nothing, not even a file it cannot read", async () => {
    const { core, session } = await openSession(FILES);
    expect(await writeCopy(session, ONE, "old")).toBe("text/one (restored).tex");
    vi.spyOn(core.commands, "read_text").mockRejectedValueOnce("not valid UTF-8");
    expect(await writeCopy(session, ONE, "old")).toBe("text/one (restored 3).tex");
  });
});
