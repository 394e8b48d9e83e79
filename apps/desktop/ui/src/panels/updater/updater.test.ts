import { describe, expect, it, vi } from "vitest";
import { deferred } from "@test/deferred";
import type { DownloadEvent, UpdateHandle } from "@/bridge/updater";
import { cardText, moreChanges, progressFigures, progressValue } from "./card";
import { DUE_CHECK_EVERY_MS, FIRST_DUE_CHECK_MS, scheduleDueChecks } from "./due-checks";
import { plainMessage } from "./messages";
import { summariseNotes } from "./release-notes";
import { CHECK_INTERVAL, Updater, type UpdaterFacility, type UpdateView } from "./updater.svelte";

const HOUR = 3_600_000;
const NOW = 1_800_000_000_000;

function handle(rid: number, version = "0.6.0", body = "- Faster builds"): UpdateHandle {
  return { rid, version, currentVersion: "0.5.1", date: null, body };
}

/** The shell's updater as a test drives it: each call waits until the test answers it. */
function setUp({ checkForUpdates = true, checkedAt = null as number | null } = {}) {
  const checks: ReturnType<typeof deferred<UpdateHandle | null>>[] = [];
  const downloads: {
    update: UpdateHandle;
    onEvent: (event: DownloadEvent) => void;
    done: ReturnType<typeof deferred<void>>;
  }[] = [];
  const facility = {
    updatesAvailable: vi.fn(() => Promise.resolve(true)),
    appVersion: vi.fn(() => Promise.resolve("0.5.1")),
    check: vi.fn(() => {
      checks.push(deferred());
      return checks.at(-1)!.promise;
    }),
    download: vi.fn((update: UpdateHandle, onEvent: (event: DownloadEvent) => void) => {
      downloads.push({ update, onEvent, done: deferred() });
      return downloads.at(-1)!.done.promise;
    }),
    install: vi.fn(() => Promise.resolve()),
    close: vi.fn(() => Promise.resolve()),
    restart: vi.fn(() => Promise.resolve()),
  } satisfies UpdaterFacility;
  const stored = { checkForUpdates, updatesCheckedAt: checkedAt };
  const settings = {
    current: stored,
    update: (_key: "updatesCheckedAt", value: number) => void (stored.updatesCheckedAt = value),
  };
  let restartAllowed = true;
  const mayRestart = vi.fn(() => Promise.resolve(restartAllowed));
  const stay = vi.fn();
  const updater = new Updater(facility, settings, mayRestart, stay, () => NOW);
  return {
    updater,
    facility,
    checks,
    downloads,
    stored,
    mayRestart,
    stay,
    refuseRestart: (refused: boolean) => void (restartAllowed = !refused),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function started(options?: Parameters<typeof setUp>[0]) {
  const test = setUp(options);
  await test.updater.start();
  return test;
}

describe("the due check", () => {
  it("runs a quiet check once a day, when the last one is unknown or in the future", async () => {
    const cases: [number | null, boolean][] = [
      [null, true],
      [NOW - 23 * HOUR, false],
      [NOW - 24 * HOUR, true],
      [NOW - CHECK_INTERVAL - 1, true],
      [NOW + HOUR, true],
    ];
    for (const [checkedAt, due] of cases) {
      const { updater, facility } = await started({ checkedAt });
      updater.checkIfDue();
      expect(facility.check.mock.calls.length > 0, `last check ${checkedAt}`).toBe(due);
    }
  });

  it("never runs with automatic checks off, or before the core said updates work", async () => {
    const off = await started({ checkForUpdates: false });
    off.updater.checkIfDue();
    expect(off.facility.check).not.toHaveBeenCalled();
    off.updater.checkNow();
    expect(off.facility.check).toHaveBeenCalledOnce();

    const unstarted = setUp();
    unstarted.updater.checkIfDue();
    expect(unstarted.facility.check).not.toHaveBeenCalled();
  });

  it("waits while a check runs or a card is shown", async () => {
    const { updater, facility, checks } = await started();
    updater.checkIfDue();
    updater.checkIfDue();
    expect(facility.check).toHaveBeenCalledOnce();
    checks[0].resolve(handle(1));
    await settle();
    expect(updater.view?.kind).toBe("available");
    updater.checkIfDue();
    expect(facility.check).toHaveBeenCalledOnce();
  });
});

describe("the shell's timer for the due check", () => {
  /** The updater, started on a fake clock, and how often it was asked whether a check is due. */
  function scheduled(enabled = true) {
    const test = setUp();
    test.facility.updatesAvailable.mockResolvedValue(enabled);
    const looks = vi.spyOn(test.updater, "checkIfDue");
    const stop = scheduleDueChecks(test.updater);
    const after = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return looks.mock.calls.length;
    };
    return { ...test, stop, after };
  }

  it("looks 15 seconds after the start, then every hour", async () => {
    vi.useFakeTimers();
    try {
      const { after, facility, stop } = scheduled();
      expect(await after(FIRST_DUE_CHECK_MS - 1)).toBe(0);
      expect(facility.check).not.toHaveBeenCalled();
      expect(await after(1)).toBe(1);
      expect(facility.check).toHaveBeenCalledOnce();
      expect(await after(DUE_CHECK_EVERY_MS - 1)).toBe(1);
      expect(await after(1)).toBe(2);
      expect(await after(DUE_CHECK_EVERY_MS)).toBe(3);
      stop();
      expect(await after(10 * DUE_CHECK_EVERY_MS)).toBe(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it("never looks without an updater, or once stopped before the core answered", async () => {
    vi.useFakeTimers();
    try {
      expect(await scheduled(false).after(2 * DUE_CHECK_EVERY_MS)).toBe(0);
      const early = scheduled();
      early.stop();
      expect(await early.after(2 * DUE_CHECK_EVERY_MS)).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("a check", () => {
  it("says 'up to date' only when the user asked, and notes the time either way", async () => {
    const quiet = await started();
    quiet.updater.checkIfDue();
    quiet.checks[0].resolve(null);
    await settle();
    expect(quiet.updater.view).toBeNull();
    expect(quiet.stored.updatesCheckedAt).toBe(NOW);

    const manual = await started();
    manual.updater.checkNow();
    expect(manual.updater.view).toEqual({ kind: "checking" });
    manual.checks[0].resolve(null);
    await settle();
    expect(manual.updater.view).toEqual({ kind: "current", version: "0.5.1" });
    expect(cardText(manual.updater.view!).detail).toBe("Orvu 0.5.1 is the latest version.");
  });

  it("shows a failure only when the user asked", async () => {
    const quiet = await started();
    quiet.updater.checkIfDue();
    quiet.checks[0].reject("error sending request for url (https://x): Couldn't resolve host");
    await settle();
    expect(quiet.updater.view).toBeNull();

    const manual = await started();
    manual.updater.checkNow();
    manual.checks[0].reject("error sending request for url (https://x): Couldn't resolve host");
    await settle();
    expect(manual.updater.view).toEqual({
      kind: "failed",
      stage: "check",
      message:
        "Orvu couldn't reach the update server. Check your internet connection and try again.",
    });
    manual.updater.retry();
    expect(manual.facility.check).toHaveBeenCalledTimes(2);
    expect(manual.updater.view).toEqual({ kind: "checking" });
  });

  it("drops the answer of a check that was dismissed, or overtaken by a newer one", async () => {
    const { updater, checks, facility } = await started();
    updater.checkIfDue();
    updater.dismiss();
    checks[0].resolve(handle(1));
    await settle();
    expect(updater.view).toBeNull();

    updater.checkNow();
    updater.checkNow();
    checks[2].resolve(handle(3, "0.7.0"));
    await settle();
    checks[1].resolve(handle(2));
    await settle();
    // The late answers are void: their handles go, and Install takes what the card shows.
    expect(updater.view).toMatchObject({ kind: "available", version: "0.7.0" });
    expect(facility.close).toHaveBeenCalledWith(handle(1));
    expect(facility.close).toHaveBeenCalledWith(handle(2));
    expect(facility.close).not.toHaveBeenCalledWith(handle(3, "0.7.0"));
    void updater.install();
    expect(facility.download.mock.calls[0][0]).toEqual(handle(3, "0.7.0"));
  });

  it("shows nothing once dismissed while it still asks for this program's version", async () => {
    const { updater, checks, facility } = await started();
    const version = deferred<string>();
    facility.appVersion.mockReturnValueOnce(version.promise);
    updater.checkNow();
    checks[0].resolve(null);
    await settle();
    updater.dismiss();
    version.resolve("0.5.1");
    await settle();
    expect(updater.view).toBeNull();
  });

  it("lets go of the kept update once a later check answers another one or none", async () => {
    const { updater, checks, facility } = await started();
    const answers = [handle(1), handle(1), handle(2), null];
    for (const [index, answer] of answers.entries()) {
      updater.checkNow();
      checks[index].resolve(answer);
      await settle();
    }
    expect(facility.close.mock.calls).toEqual([[handle(1)], [handle(2)]]);
  });

  it("offers the update with this version and a summary of the notes", async () => {
    const { updater, checks } = await started();
    updater.checkNow();
    checks[0].resolve(
      handle(1, "0.6.0", "## 1.2\n- **Faster** builds\n- Fixed [links](x)\n- A\n- B"),
    );
    await settle();
    const shown = updater.view as Extract<UpdateView, { kind: "available" }>;
    expect(shown).toMatchObject({ kind: "available", version: "0.6.0", current: "0.5.1" });
    expect(shown.notes).toEqual({ lines: ["Faster builds", "Fixed links", "A"], more: 1 });
    expect(cardText(shown)).toEqual({
      title: "Orvu 0.6.0 is available",
      detail: "You have 0.5.1.",
    });
    expect(moreChanges(1)).toBe("And 1 more change.");
    expect(moreChanges(4)).toBe("And 4 more changes.");
  });
});

describe("an install", () => {
  async function offered() {
    const test = await started();
    test.updater.checkNow();
    test.checks[0].resolve(handle(1, "0.6.0"));
    await settle();
    return test;
  }

  it("follows the download, installs and restarts", async () => {
    const { updater, downloads, facility } = await offered();
    const installing = updater.install();
    expect(updater.view).toEqual({
      kind: "downloading",
      version: "0.6.0",
      received: 0,
      total: null,
    });
    expect(updater.busy).toBe(true);
    downloads[0].onEvent({ event: "Started", data: { contentLength: 10_000_000 } });
    downloads[0].onEvent({ event: "Progress", data: { chunkLength: 2_000_000 } });
    downloads[0].onEvent({ event: "Progress", data: { chunkLength: 500_000 } });
    const view = updater.view!;
    expect(view).toEqual({
      kind: "downloading",
      version: "0.6.0",
      received: 2_500_000,
      total: 10_000_000,
    });
    expect(progressValue(view)).toBe(0.25);
    downloads[0].done.resolve();
    await installing;
    expect(facility.install).toHaveBeenCalledWith(handle(1, "0.6.0"));
    expect(facility.restart).toHaveBeenCalledOnce();
    expect(updater.view).toEqual({ kind: "installing", version: "0.6.0" });
  });

  it("ignores checks and dismissals while it runs", async () => {
    const { updater, facility, downloads } = await offered();
    const installing = updater.install();
    updater.checkNow();
    updater.dismiss();
    void updater.install();
    expect(facility.check).toHaveBeenCalledOnce();
    expect(facility.download).toHaveBeenCalledOnce();
    expect(updater.view?.kind).toBe("downloading");
    downloads[0].done.resolve();
    await installing;
    expect(facility.close).not.toHaveBeenCalled();
  });

  it("asks to restart before it installs, and a cancel leaves this version as it was", async () => {
    const { updater, downloads, facility, mayRestart } = await offered();
    const asked = deferred<boolean>();
    mayRestart.mockReturnValueOnce(asked.promise);
    const installing = updater.install();
    downloads[0].done.resolve();
    await vi.waitFor(() => expect(mayRestart).toHaveBeenCalledOnce(), 10_000);
    expect(facility.install).not.toHaveBeenCalled();

    asked.resolve(false);
    await installing;
    expect(facility.install).not.toHaveBeenCalled();
    expect(updater.view).toEqual({ kind: "restart", version: "0.6.0" });
  });

  it("waits for the user's restart, and then restarts without downloading or installing again", async () => {
    const { updater, downloads, facility, refuseRestart } = await offered();
    refuseRestart(true);
    const first = updater.install();
    downloads[0].done.resolve();
    await first;
    expect(updater.view).toEqual({ kind: "restart", version: "0.6.0" });
    expect(facility.restart).not.toHaveBeenCalled();

    refuseRestart(false);
    await updater.install();
    expect(facility.download).toHaveBeenCalledOnce();
    expect(facility.install).toHaveBeenCalledOnce();
    expect(facility.restart).toHaveBeenCalledOnce();
  });

  it("tells the stage that failed, and tries it again with the same update", async () => {
    const { updater, downloads, facility, stay } = await offered();
    const first = updater.install();
    downloads[0].done.reject("the download broke off: connection reset");
    await first;
    expect(updater.view).toMatchObject({ kind: "failed", stage: "download" });

    updater.retry();
    expect(facility.download).toHaveBeenCalledTimes(2);
    expect(downloads[1].update).toEqual(handle(1, "0.6.0"));
    downloads[1].done.reject("signature check failed: the file was signed with another key");
    await settle();
    expect(updater.view).toEqual({
      kind: "failed",
      stage: "download",
      message: "The download didn't pass Orvu's signature check, so nothing was installed.",
    });

    updater.retry();
    downloads[2].done.resolve();
    facility.install.mockRejectedValueOnce("/opt/orvu/orvu: Permission denied (os error 13)");
    await settle();
    await settle();
    expect(updater.view).toMatchObject({ kind: "failed", stage: "install" });
    expect(cardText(updater.view!).title).toBe("Couldn't install the update");
    // The restart was agreed before the install failed: the project is writable again.
    expect(stay).toHaveBeenCalledOnce();
  });

  it("counts a failed restart to the install, and leaves the project usable", async () => {
    const { updater, downloads, facility, mayRestart, stay } = await offered();
    facility.restart.mockRejectedValueOnce("the process could not be started again");
    const first = updater.install();
    downloads[0].done.resolve();
    await first;
    expect(mayRestart).toHaveBeenCalledOnce();
    expect(stay).toHaveBeenCalledOnce();
    expect(updater.view).toEqual({
      kind: "failed",
      stage: "install",
      message:
        "Orvu couldn't restart to finish the update. Try again, or quit Orvu and open it again.",
    });
    expect(cardText(updater.view!).title).toBe("Couldn't install the update");

    updater.retry();
    await vi.waitFor(() => expect(facility.restart).toHaveBeenCalledTimes(2), 10_000);
    expect(facility.download).toHaveBeenCalledOnce();
    expect(facility.install).toHaveBeenCalledOnce();
    expect(mayRestart).toHaveBeenCalledTimes(2);
    expect(stay).toHaveBeenCalledOnce();
  });
});

describe("the card's figures and messages", () => {
  it("shows megabytes with one decimal, never more received than the total", () => {
    expect(progressFigures(2_500_000, 10_000_000)).toBe("2.5 of 10.0 MB");
    expect(progressFigures(12_000_000, 10_000_000)).toBe("10.0 of 10.0 MB");
    expect(progressFigures(2_540_000, null)).toBe("2.5 MB");
    const downloading = (received: number, total: number | null): UpdateView => ({
      kind: "downloading",
      version: "1",
      received,
      total,
    });
    expect(progressValue(downloading(5, null))).toBeNull();
    expect(progressValue(downloading(5, 0))).toBeNull();
    expect(progressValue(downloading(20, 10))).toBe(1);
    expect(progressValue({ kind: "installing", version: "1" })).toBeNull();
  });

  it("turns a failure's text into the sentence of the first rule that matches", () => {
    const reach =
      "Orvu couldn't reach the update server. Check your internet connection and try again.";
    const cases: [Parameters<typeof plainMessage>[0], string, string][] = [
      ["download", "signature check failed: does not match", "signature check"],
      ["install", "the public key is not Base64", "signature check"],
      ["check", "error sending request for url (https://a/updates/latest.json)", reach],
      ["download", "Operation timed out after 30000 ms", reach],
      ["check", "TLS handshake failed: certificate expired", reach],
      ["check", "the update manifest is not JSON", "couldn't read. Try again later."],
      ["download", "the update server answered with status 404", "stopped before it finished"],
      ["install", "/opt/orvu/orvu: Read-only file system (os error 30)", "a folder you can write"],
      ["install", "Operation not permitted", "a folder you can write"],
      ["install", "/opt/orvu: No space left on device", "Your current version still works"],
    ];
    for (const [stage, failure, words] of cases) {
      expect(plainMessage(stage, failure), failure).toContain(words);
    }
  });

  it("summarises notes without their marks, headings and rules", () => {
    const notes = [
      "# Orvu 0.6",
      "===",
      "1. *Quick* previews",
      "2) A `\\cite` fix and ![a picture](p.png)",
      "   ---",
      "* snake_case_names stay, _emphasis_ goes",
      "",
      "+ __Bold__ move",
    ].join("\n");
    expect(summariseNotes(notes)).toEqual({
      lines: [
        "Quick previews",
        "A \\cite fix and a picture",
        "snake_case_names stay, emphasis goes",
      ],
      more: 1,
    });
    expect(summariseNotes("")).toEqual({ lines: [], more: 0 });
  });
});
