// @vitest-environment jsdom
import { openSession } from "@test/session";
import { afterEach, describe, expect, it, vi } from "vitest";

const MAIN = "\\documentclass{article}\n";
const NOTES = "text/notes.tex";

async function editedNotes(contents = "old\n", edited = "mine\n") {
  const opened = await openSession({ "main.tex": MAIN, [NOTES]: contents }, [NOTES]);
  opened.session.buffers.edit(NOTES, edited);
  const versions = () => opened.core.history.map(({ reason, contents }) => [reason, contents]);
  return { ...opened, ...opened.session, versions };
}

afterEach(() => void vi.useRealTimers());

describe("saving", () => {
  it("saves once after the edits pause, and keeps a version at most every two minutes", async () => {
    const { core, buffers, saver, history, versions } = await editedNotes();
    await saver.save();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    const write = vi.spyOn(core.commands, "write_text");
    for (const text of ["a", "ab", "abc"]) {
      buffers.edit(NOTES, text);
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(write).not.toHaveBeenCalled();
    // The pause runs out here: a wait moves the faked clock only by its checks, of which a busy
    // machine makes few.
    await vi.advanceTimersByTimeAsync(1000);
    await vi.waitFor(() => expect(buffers.dirtyPaths).toEqual([]));
    expect(write).toHaveBeenCalledOnce();

    buffers.edit(NOTES, "abcd");
    await saver.save();
    expect(versions().map(([, text]) => text)).toEqual(["old\n", "mine\n"]);
    await vi.advanceTimersByTimeAsync(120_000);
    await history.flush();
    expect(versions().map(([, text]) => text)).toEqual(["old\n", "mine\n", "abcd"]);
  });

  it("says once where saves go when a link leads them out of the project", async () => {
    const { core, buffers, saver } = await editedNotes();
    vi.spyOn(core.commands, "write_text").mockImplementation(({ path, contents }) => {
      core.put(path, contents);
      return "~/shared/notes.tex";
    });
    await saver.save();
    expect(saver.linked).toEqual({ path: NOTES, target: "~/shared/notes.tex" });
    saver.dismissLinked();
    buffers.edit(NOTES, "again\n");
    await saver.save();
    expect(saver.linked).toBeNull();
  });

  it("keeps what is typed during a write unsaved", async () => {
    const { core, buffers, saver } = await editedNotes();
    vi.spyOn(core.commands, "write_text").mockImplementationOnce(({ path, contents }) => {
      buffers.edit(NOTES, "mine and more\n");
      core.put(path, contents);
    });
    await saver.save();
    expect(buffers.dirtyPaths).toEqual([NOTES]);
    await saver.save();
    expect(core.files.get(NOTES)).toBe("mine and more\n");
  });

  it("saves by time only once another program's writes are over, and when asked at any time", async () => {
    const { core, buffers, saver } = await editedNotes();
    await saver.save();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    let finish = () => {};
    const writing = saver.pauseWhile(() => new Promise<void>((done) => (finish = done)));
    buffers.edit(NOTES, "typed meanwhile\n");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(core.files.get(NOTES)).toBe("mine\n");
    await saver.save();
    expect(core.files.get(NOTES)).toBe("typed meanwhile\n");

    buffers.edit(NOTES, "typed again\n");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(buffers.dirtyPaths).toEqual([NOTES]);
    finish();
    await writing;
    await vi.advanceTimersByTimeAsync(2000);
    expect(core.files.get(NOTES)).toBe("typed again\n");
  });

  it("edits a CRLF file at the right offsets and writes it back as CRLF", async () => {
    const { core, session } = await openSession({ "main.tex": MAIN, [NOTES]: "a\r\nb\r\nc\r\n" });
    await session.buffers.change(NOTES, (text) => [{ from: text.indexOf("c"), insert: "x\r\n" }]);
    await session.saver.save();
    expect(core.files.get(NOTES)).toBe("a\r\nb\r\nx\r\nc\r\n");
  });

  it.each(["read_text", "write_text"])("reports a failing %s and loses nothing", async (name) => {
    const { core, buffers, saver } = await editedNotes();
    const message = `${NOTES}: no such file as UTF-8, not found (os error 21)`;
    vi.spyOn(core.commands, name).mockRejectedValueOnce(message);
    await saver.save();
    expect(saver.error).toEqual({ path: NOTES, message });
    expect(core.files.get(NOTES)).toBe("old\n");
    expect(buffers.dirtyPaths).toEqual([NOTES]);
    await saver.save();
    expect([saver.error, core.files.get(NOTES)]).toEqual([null, "mine\n"]);
  });

  it("writes a file whose folder was deleted only once the user keeps it", async () => {
    const { core, buffers, saver } = await editedNotes();
    core.remove("text");
    await saver.save();
    expect([buffers.missing, core.files.has(NOTES)]).toEqual([[NOTES], false]);
    saver.keepMissing(NOTES);
    await saver.save();
    expect([buffers.dirtyPaths, core.files.get(NOTES)]).toEqual([[], "mine\n"]);
  });
});

describe("a file that changed on disk while it had edits", () => {
  async function inConflict() {
    const opened = await editedNotes();
    opened.core.put(NOTES, "theirs\n");
    await opened.saver.save();
    expect([opened.buffers.conflicts, opened.core.files.get(NOTES)]).toEqual([[NOTES], "theirs\n"]);
    return opened;
  }

  it("is no conflict when the texts agree", async () => {
    const { core, buffers, saver } = await editedNotes();
    core.put(NOTES, "mine\n");
    await saver.save();
    expect([buffers.conflicts, buffers.dirtyPaths]).toEqual([[], []]);
  });

  it.each([
    ["keepMine", "mine\n", "theirs\n"],
    ["takeDisk", "theirs\n", "mine\n"],
  ] as const)("%s leaves the losing text in the history", async (answer, winner, loser) => {
    const { core, buffers, saver, disk, versions } = await inConflict();
    await disk[answer](NOTES);
    await saver.flush();
    expect([core.files.get(NOTES), buffers.text(NOTES)]).toEqual([winner, winner]);
    expect(versions()).toContainEqual(["external", loser]);
    expect(saver.hasProblem(NOTES)).toBe(false);
  });

  it.each(["keepMine", "takeDisk"] as const)("%s needs the history", async (answer) => {
    const { core, buffers, disk } = await inConflict();
    core.commands.history_snapshot = () => Promise.reject("disk full");
    await expect(disk[answer](NOTES)).rejects.toBe("disk full");
    expect([core.files.get(NOTES), buffers.text(NOTES)]).toEqual(["theirs\n", "mine\n"]);
  });

  it("is left alone after Decide later until the user saves or it changes again", async () => {
    const { core, buffers, saver, disk } = await inConflict();
    disk.decideLater(NOTES);
    await saver.autosaveNow();
    await disk.reload();
    expect([buffers.conflicts, saver.hasProblem(NOTES)]).toEqual([[], true]);
    expect(core.files.get(NOTES)).toBe("theirs\n");

    await saver.save();
    expect(buffers.conflicts).toEqual([NOTES]);
    disk.decideLater(NOTES);
    core.put(NOTES, "theirs again\n");
    await saver.autosaveNow();
    expect(buffers.conflicts).toEqual([NOTES]);
  });

  it("stays put off while another file's conflict is answered", async () => {
    const { core, buffers, saver, disk } = await inConflict();
    disk.decideLater(NOTES);
    const other = "text/other.tex";
    core.put(other, "old\n");
    await buffers.load(other);
    buffers.edit(other, "mine\n");
    core.put(other, "theirs\n");
    await saver.autosaveNow();
    expect(buffers.conflicts).toEqual([other]);

    await disk.keepMine(other);
    expect([buffers.conflicts, core.files.get(other)]).toEqual([[], "mine\n"]);
    expect(core.files.get(NOTES)).toBe("theirs\n");
  });
});

describe("reading open files again after an outside change", () => {
  it.each([
    ["no edits take the disk text", "old\n", "theirs\n", [NOTES], "theirs\n", []],
    ["edits that the disk agrees with are saved", "mine\n", "mine\n", [], "mine\n", []],
    ["other edits raise a conflict", "mine\n", "theirs\n", [], "mine\n", [NOTES]],
  ])("%s", async (_, edited, theirs, answered, text, conflicts) => {
    const { core, buffers, disk } = await editedNotes("old\n", edited);
    core.put(NOTES, theirs);
    expect(await disk.reload()).toEqual(answered);
    expect([buffers.text(NOTES), buffers.conflicts]).toEqual([text, conflicts]);
    expect(buffers.isDirty(NOTES)).toBe(conflicts.length > 0);
  });

  it("asks about one outside text once, and leaves a file it cannot read as it is", async () => {
    const { core, buffers, disk } = await editedNotes();
    core.put(NOTES, "theirs\n");
    await disk.reload();
    disk.decideLater(NOTES);
    await disk.reload();
    expect(buffers.conflicts).toEqual([]);

    core.commands.read_text = () => Promise.reject(`${NOTES}: invalid UTF-8 (os error 22)`);
    expect(await disk.reload()).toEqual([]);
    expect([buffers.text(NOTES), buffers.missing]).toEqual(["mine\n", []]);
  });

  it("stops saving a file that another program left in another encoding, until mine is kept", async () => {
    const { core, buffers, saver, disk } = await editedNotes();
    const latin = "caf\u00e9 in Latin-1";
    const read = core.commands.read_text;
    core.put(NOTES, latin);
    core.commands.read_text = (args) =>
      core.files.get(args.path) === latin
        ? Promise.reject(`${args.path}: stream did not contain valid UTF-8`)
        : read(args);
    await disk.reload();
    expect(buffers.get(NOTES)?.notText).toBe(true);
    buffers.edit(NOTES, "mine, typed on\n");
    await saver.save();
    expect([saver.error, core.files.get(NOTES)]).toEqual([null, latin]);

    await disk.keepMineOverNotText(NOTES);
    expect(core.trashed.get(NOTES)).toBe(latin);
    expect([core.files.get(NOTES), buffers.get(NOTES)?.notText]).toEqual([
      "mine, typed on\n",
      false,
    ]);
    expect(buffers.dirtyPaths).toEqual([]);
  });

  it.each(["keepMine", "takeDisk"] as const)(
    "%s over a conflict whose file went out of UTF-8 meanwhile offers the choices for that",
    async (answer) => {
      const { core, buffers, disk } = await editedNotes();
      core.put(NOTES, "theirs\n");
      await disk.reload();
      core.commands.read_text = ({ path }) =>
        Promise.reject(`${path}: stream did not contain valid UTF-8`);
      await disk[answer](NOTES);
      const buffer = buffers.get(NOTES)!;
      expect([buffer.notText, buffer.conflict, buffer.current]).toEqual([true, null, "mine\n"]);
      expect(core.files.get(NOTES)).toBe("theirs\n");
    },
  );

  it.each(["reload", "takeDisk"] as const)(
    "%s first keeps the saved version that waits, with its line endings",
    async (answer) => {
      const { core, buffers, saver, disk, history, versions } = await editedNotes();
      await saver.save();
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
      buffers.edit(NOTES, "second\n");
      await saver.save();
      if (answer === "takeDisk") buffers.edit(NOTES, "third\n");
      core.put(NOTES, "theirs\r\n");
      await disk.reload();
      if (answer === "takeDisk") await disk.takeDisk(NOTES);
      await history.flush();
      expect(buffers.text(NOTES)).toBe("theirs\n");
      expect(versions()).toContainEqual(["save", "second\n"]);
      expect(versions()).not.toContainEqual(["save", "theirs\r\n"]);
    },
  );
});
