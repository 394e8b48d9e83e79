import { execFile } from "node:child_process";
import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, expect } from "vitest";
import * as updateServer from "../stand-ins/update-server";
import type { Orvu } from "./harness/orvu";
import { makeReadOnly } from "./harness/folders";
import { test } from "./harness/test";
import {
  makeUpdatePackage,
  unpack,
  withHigherVersion,
  type UpdatePackage,
} from "./harness/update-build";
import { waitFor } from "./harness/wait";

const run = promisify(execFile);

const PAPER = {
  "main.tex": "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n",
};

const CARD = '[aria-label="Software update"]';
const SIGNATURE_FAILED =
  "The download didn't pass Orvu's signature check, so nothing was installed.";

let made: UpdatePackage;

beforeAll(async () => {
  made = await makeUpdatePackage();
}, 1_800_000);

afterAll(() => rmSync(made.folder, { recursive: true, force: true }));

/** Signs `file` as scripts/package does for a release, with `version` in the trusted comment. */
async function sign(file: string, version: string, secretKey = made.secretKey): Promise<string> {
  const signature = `${file}.minisig`;
  await run(
    "minisign",
    ["-S", "-s", secretKey, "-m", file, "-x", signature].concat([
      "-t",
      `timestamp:1 file:orvu version:${version}`,
    ]),
  );
  return readFileSync(signature, "utf8");
}

/** The package's program, unpacked into the user's own folder. */
const installed = (home: string) => unpack(made.archive, join(home, "Programs"));

/** The package's program in the user's folder, and a newer version of it beside. */
async function unpackedWithNewer(home: string) {
  const executable = await installed(home);
  const next = join(home, "orvu-next");
  const higher = withHigherVersion(made.updateFile, made.version, next);
  return { executable, original: readFileSync(executable), next, higher };
}

/** Whether the process runs the file that now lies at `path`, and not the one that lay there. */
const runsNewFile = (pid: number, path: string, old: number) => {
  const now = statSync(path).ino;
  return now !== old && statSync(`/proc/${pid}/exe`).ino === now;
};

async function chooseFromMenu(orvu: Orvu, ...labels: string[]): Promise<void> {
  for (const label of ["Menu", ...labels]) await orvu.click(label);
}

async function checkFromMenu(orvu: Orvu): Promise<void> {
  await chooseFromMenu(orvu, "Help", "Check for Updates...");
}

test("the unpacked package finds, verifies and installs a newer version, and comes back", async ({
  desktop,
  start,
}) => {
  const { executable, next, higher } = await unpackedWithNewer(desktop.home.path);
  const server = await updateServer.start(made.port);
  try {
    server.offer(
      higher,
      next,
      await sign(next, higher),
      "## Notes\n- **Faster** builds\n- A\n- B\n- C",
    );
    server.holdDownload();

    const before = statSync(executable).ino;
    const orvu = await start({ project: PAPER, executable });
    // The automatic check waits a while after the start; the user doesn't.
    await checkFromMenu(orvu);
    await orvu.waitForText(`Orvu ${higher} is available`, CARD);
    const card = await orvu.text(CARD);
    expect(card).toContain(`You have ${made.version}.`);
    expect(card).toContain("Faster builds");
    expect(card).toContain("And 1 more change.");

    await orvu.changeSettings({ autosave: false });
    await (await orvu.find(".cm-content[contenteditable=true]")).click();
    await orvu.type("Unsaved. ");
    await orvu.click("Install and restart");
    await orvu.waitForText(`Downloading Orvu ${higher}...`);
    const total = (statSync(next).size / 1e6).toFixed(1);
    await orvu.waitForText(` of ${total} MB`);
    expect(await orvu.count(`${CARD} [aria-label="Dismiss"]`)).toBe(0);
    // No check may replace the download under way.
    await chooseFromMenu(orvu, "Help");
    await waitFor("the menu's check to be disabled", () =>
      orvu.browser.execute(() =>
        [...document.querySelectorAll("button:disabled")].some((button) =>
          button.textContent?.includes("Check for Updates..."),
        ),
      ),
    );
    await orvu.press("Escape");
    expect(await orvu.text(CARD)).toContain(`Downloading Orvu ${higher}...`);
    server.release();
    // The unsaved file is asked about before Orvu restarts.
    await orvu.waitForText("Save before closing?");
    await orvu.click("Save");

    await waitFor("Orvu to start again from the new file", () =>
      runsNewFile(orvu.process.pid, executable, before),
    );
    expect(readFileSync(executable).equals(readFileSync(next))).toBe(true);
    expect(statSync(executable).mode & 0o777).toBe(0o755);
    expect(orvu.read("main.tex")).toContain("Unsaved. ");
    const again = await orvu.reconnect();
    expect(await again.call("plugin:app|version")).toBe(higher);
    // The new version finds nothing newer, and says so only when asked.
    await checkFromMenu(again);
    await again.waitForText("You're up to date", CARD);
    await again.waitForText(`Orvu ${higher} is the latest version.`, CARD);
  } finally {
    await server.close();
  }
});

test("a cancel at the question before the restart leaves this version in place", async ({
  desktop,
  start,
}) => {
  const { executable, original, next, higher } = await unpackedWithNewer(desktop.home.path);
  const server = await updateServer.start(made.port);
  try {
    server.offer(higher, next, await sign(next, higher), "");
    const orvu = await start({ project: PAPER, executable });
    await orvu.changeSettings({ autosave: false });
    await (await orvu.find(".cm-content[contenteditable=true]")).click();
    await orvu.type("Unsaved. ");
    await checkFromMenu(orvu);
    await orvu.click("Install and restart");
    await orvu.waitForText("Save before closing?");
    await orvu.click("Cancel");
    await orvu.waitForText(`Orvu ${higher} is ready`, CARD);
    expect(readFileSync(executable).equals(original)).toBe(true);
    expect(await orvu.text(".cm-content")).toContain("Unsaved. ");
  } finally {
    await server.close();
  }
});

test("the answer to a check run from the palette shows in full, not faded", async ({
  desktop,
  start,
}) => {
  const server = await updateServer.start(made.port);
  try {
    const orvu = await start({ project: PAPER, executable: await installed(desktop.home.path) });
    await (await orvu.find(".cm-content[contenteditable=true]")).click();
    await orvu.type("Typed. ");
    await orvu.find("[data-typing]");
    await orvu.runFromPalette("Check for updates");
    await orvu.waitForText("You're up to date", CARD);
    expect(await orvu.count("[data-typing]")).toBe(0);
  } finally {
    await server.close();
  }
});

test("a changed byte, another key or an old file under a new version installs nothing", async ({
  desktop,
  start,
}) => {
  const { executable, original, next, higher } = await unpackedWithNewer(desktop.home.path);
  const changed = join(desktop.home.path, "orvu-changed");
  const otherKey = join(desktop.home.path, "other.secret");
  await run("minisign", ["-G", "-W", "-p", join(desktop.home.path, "other.pub"), "-s", otherKey]);

  const offers: [string, () => Promise<[string, string]>][] = [
    [
      "one changed byte",
      async () => {
        const signature = await sign(next, higher);
        const bytes = readFileSync(next);
        bytes[bytes.length >> 1] ^= 1;
        writeFileSync(changed, bytes);
        return [changed, signature];
      },
    ],
    ["another key", async () => [next, await sign(next, higher, otherKey)]],
    // The package's own file and signature, offered as a version that it is not.
    ["an old file under a new version", async () => [made.updateFile, made.updateSignature]],
  ];
  const server = await updateServer.start(made.port);
  try {
    const [file, signature] = await offers[0][1]();
    server.offer(higher, file, signature, "");
    const orvu = await start({ project: PAPER, executable });
    for (const [index, [name, offer]] of offers.entries()) {
      if (index > 0) {
        const [file, signature] = await offer();
        server.offer(higher, file, signature, "");
        await orvu.click("Dismiss");
      }
      await checkFromMenu(orvu);
      await orvu.click("Install and restart");
      await orvu.waitForText("Couldn't download the update", CARD);
      expect(await orvu.text(CARD), name).toContain(SIGNATURE_FAILED);
      expect(readFileSync(executable).equals(original), name).toBe(true);
    }
    expect(await orvu.call("plugin:app|version")).toBe(made.version);
  } finally {
    await server.close();
  }
});

test("a folder that Orvu may not write keeps the old program and says why", async ({
  desktop,
  start,
}) => {
  const { executable, original, next, higher } = await unpackedWithNewer(desktop.home.path);
  const server = await updateServer.start(made.port);
  const writable = await makeReadOnly(join(executable, ".."));
  try {
    server.offer(higher, next, await sign(next, higher), "");
    const orvu = await start({ project: PAPER, executable });
    await checkFromMenu(orvu);
    await orvu.click("Install and restart");
    await orvu.waitForText("Couldn't install the update", CARD);
    await orvu.waitForText(
      "Orvu doesn't have permission to replace itself. Move Orvu to a folder you can write to, " +
        "or update it with your package manager.",
      CARD,
    );
    expect(readFileSync(executable).equals(original)).toBe(true);
  } finally {
    await server.close();
    await writable();
  }
});

test("with the update server down, a check the user asked for says so", async ({
  desktop,
  start,
}) => {
  const orvu = await start({ project: PAPER, executable: await installed(desktop.home.path) });
  await orvu.press("Ctrl+,");
  await orvu.fill("Search settings", "software update");
  await orvu.waitForText("Check for updates automatically", ".panel");
  await orvu.press("Escape", "Escape");
  // Nothing was checked unasked yet, and a check that Orvu runs by itself keeps a failure quiet.
  expect(await orvu.count(CARD)).toBe(0);

  await checkFromMenu(orvu);
  await orvu.waitForText("Couldn't check for updates", CARD);
  await orvu.waitForText(
    "Orvu couldn't reach the update server. Check your internet connection and try again.",
    CARD,
  );
  expect(await orvu.count(`${CARD} [aria-label="Dismiss"]`)).toBe(1);
});

test("the default build offers no updates, has no updater and asks no server", async ({
  start,
}) => {
  const server = await updateServer.start(made.port);
  try {
    const orvu = await start({ project: PAPER });
    expect(await orvu.call("updates_available")).toBe(false);
    await expect(orvu.call("plugin:updater|check", { timeout: 1000 })).rejects.toBeTruthy();
    await chooseFromMenu(orvu, "Help");
    await orvu.control("About Orvu");
    expect(await orvu.text()).not.toContain("Check for Updates...");
    expect(await orvu.count(CARD)).toBe(0);
    expect(server.requested()).toEqual([]);
  } finally {
    await server.close();
  }
});
