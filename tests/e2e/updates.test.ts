import { execFile } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { beforeAll, expect } from "vitest";
import * as updateServer from "../stand-ins/update-server";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { makeUpdateBuild, withHigherVersion, type UpdateBuild } from "./harness/update-build";
import { waitFor } from "./harness/wait";

const PAPER = {
  "main.tex": "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n",
};

let build: UpdateBuild;

beforeAll(async () => {
  build = await makeUpdateBuild();
}, 1_800_000);

/** Signs `file` as minisign does for a release, with the version in the trusted comment. */
async function sign(file: string, version: string): Promise<string> {
  const signature = `${file}.minisig`;
  await promisify(execFile)("minisign", [
    "-S",
    "-s",
    build.secretKey,
    "-m",
    file,
    "-x",
    signature,
    "-t",
    `timestamp:1 file:orvu version:${version}`,
  ]);
  return readFileSync(signature, "utf8");
}

/** A copy of the update build in a folder that the user may write, as an unpacked archive is. */
function installCopy(home: string): string {
  const folder = join(home, "Programs/Orvu");
  mkdirSync(folder, { recursive: true });
  const executable = join(folder, "orvu");
  copyFileSync(build.executable, executable);
  return executable;
}

/** Whether the process runs the file that now lies at `path`, and not the one that lay there. */
const runsNewFile = (pid: number, path: string, old: number) => {
  const now = statSync(path).ino;
  return now !== old && statSync(`/proc/${pid}/exe`).ino === now;
};

async function chooseFromMenu(orvu: Orvu, ...labels: string[]): Promise<void> {
  for (const label of ["Menu", ...labels]) await orvu.click(label);
}

test("a build with an update server finds, verifies and installs a newer version", async ({
  desktop,
  start,
}) => {
  const executable = installCopy(desktop.home.path);
  const next = join(desktop.home.path, "orvu-next");
  const higher = withHigherVersion(build.executable, build.version, next);
  const server = await updateServer.start(build.port);
  try {
    server.offer(
      higher,
      next,
      await sign(next, higher),
      "## Notes\n- **Faster** builds\n- A\n- B\n- C",
    );
    server.holdDownload();

    const installed = statSync(executable).ino;
    const orvu = await start({ project: PAPER, executable });
    await orvu.waitForText(`Orvu ${higher} is available`, '[aria-label="Software update"]');
    const card = await orvu.text('[aria-label="Software update"]');
    expect(card).toContain(`You have ${build.version}.`);
    expect(card).toContain("Faster builds");
    expect(card).toContain("And 1 more change.");

    await orvu.click("Install and restart");
    await orvu.waitForText(`Downloading Orvu ${higher}...`);
    const total = (statSync(next).size / 1e6).toFixed(1);
    await orvu.waitForText(` of ${total} MB`);
    expect(await orvu.count('[aria-label="Dismiss"]')).toBe(0);
    server.release();

    await waitFor("Orvu to start again from the new file", () =>
      runsNewFile(orvu.process.pid, executable, installed),
    );
    expect(readFileSync(executable).equals(readFileSync(next))).toBe(true);
    expect(statSync(executable).mode & 0o777).toBe(0o755);
    const again = await orvu.reconnect();
    expect(await again.call("plugin:app|version")).toBe(higher);
    // The new version finds nothing newer, and says so only when asked.
    await chooseFromMenu(again, "Help", "Check for Updates...");
    await again.waitForText("You're up to date");
    await again.waitForText(`Orvu ${higher} is the latest version.`);
  } finally {
    await server.close();
  }
});

test("a file that fails the signature check is not installed", async ({ desktop, start }) => {
  const executable = installCopy(desktop.home.path);
  const next = join(desktop.home.path, "orvu-next");
  const higher = withHigherVersion(build.executable, build.version, next);
  const server = await updateServer.start(build.port);
  try {
    // Signed for the version that this build already has, and offered as a newer one.
    server.offer(higher, next, await sign(next, build.version), "");
    const orvu = await start({ project: PAPER, executable });
    await orvu.click("Install and restart");
    await orvu.waitForText("Couldn't download the update");
    await orvu.waitForText(
      "The download didn't pass Orvu's signature check, so nothing was installed.",
    );
    expect(readFileSync(executable).equals(readFileSync(build.executable))).toBe(true);
    expect(await orvu.call("plugin:app|version")).toBe(build.version);
  } finally {
    await server.close();
  }
});

test("with the update server down, a check the user asked for says so", async ({
  desktop,
  start,
}) => {
  const orvu = await start({ project: PAPER, executable: installCopy(desktop.home.path) });
  await chooseFromMenu(orvu, "Help", "Check for Updates...");
  await orvu.waitForText("Couldn't check for updates");
  await orvu.waitForText(
    "Orvu couldn't reach the update server. Check your internet connection and try again.",
  );
  expect(await orvu.count('[aria-label="Software update"] [aria-label="Dismiss"]')).toBe(1);
});

test("the default build offers no updates and has no updater", async ({ start }) => {
  const orvu = await start({ project: PAPER });
  expect(await orvu.call("updates_available")).toBe(false);
  await expect(orvu.call("plugin:updater|check", { timeout: 1000 })).rejects.toBeTruthy();
  await chooseFromMenu(orvu, "Help");
  await orvu.control("About Orvu");
  expect(await orvu.text()).not.toContain("Check for Updates...");
  expect(await orvu.count('[aria-label="Software update"]')).toBe(0);
});
