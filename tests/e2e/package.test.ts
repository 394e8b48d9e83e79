import { execFile } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, expect } from "vitest";
import { REPOSITORY } from "./harness/paths";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const run = promisify(execFile);

/** The .deb that scripts/package makes, unpacked as dpkg would lay it out, away from the tree. */
let root: string;
let folder: string;

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "orvu-deb-"));
  const out = join(folder, "out");
  await run(join(REPOSITORY, "scripts/package"), ["--only", "deb", "--out", out], {
    cwd: REPOSITORY,
    maxBuffer: 64 << 20,
  });
  const deb = readdirSync(out).find((name) => name.endsWith(".deb"));
  if (!deb) throw new Error(`scripts/package made no .deb in ${out}`);
  root = join(folder, "root");
  await run("dpkg-deb", ["-x", join(out, deb), root]);
}, 1_800_000);

afterAll(() => rmSync(folder, { recursive: true, force: true }));

test("the .deb's program starts from a terminal and from its desktop entry", async ({
  desktop,
  start,
}) => {
  const project = desktop.home.write(
    { "main.tex": "\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n" },
    "paper",
  );
  const bin = join(root, "usr/bin");
  const entry = join(root, "usr/share/applications/app.orvu.Orvu.desktop");
  const fields = readFileSync(entry, "utf8");
  expect(fields).toMatch(/^Exec=orvu %f$/m);
  // Debian's policy asks for these, and scripts/package fails when lintian finds them missing.
  const copyright = readFileSync(join(root, "usr/share/doc/orvu/copyright"), "utf8");
  expect(copyright).toContain("Copyright 2026 the Orvu authors.");
  expect(copyright).toContain("/usr/share/common-licenses/GPL-2");
  const icon = /^Icon=(.+)$/m.exec(fields)?.[1];
  expect(readdirSync(join(root, "usr/share/icons/hicolor/256x256/apps"))).toContain(`${icon}.png`);

  // From a terminal: the interface is inside the program, which needs nothing of this tree.
  const typed = await start({ project, executable: join(bin, "orvu") });
  await typed.waitForText("main.tex");
  expect(await typed.quit()).toBe(0);
  await waitFor("the window to close", async () =>
    (await desktop.windows()).every(({ title }) => title !== "Orvu"),
  );

  // From its desktop entry, as a launcher would start it.
  const launched = desktop.spawn("gio", ["launch", entry, join(project, "main.tex")], {
    PATH: `${bin}:${desktop.env.PATH}`,
  });
  await desktop.window("Orvu");
  await launched.stop();
});
