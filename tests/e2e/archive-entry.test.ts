import { chmodSync, copyFileSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { EXECUTABLE, REPOSITORY } from "./harness/paths";
import { test } from "./harness/test";

const PACKAGING = join(REPOSITORY, "apps/desktop/packaging");

/** The folder of the .tar.gz as scripts/package lays it out, unpacked where its name says. */
function unpackedArchive(parent: string, name: string): string {
  const folder = join(parent, name);
  const icons = join(folder, "share/icons/hicolor/256x256/apps");
  mkdirSync(icons, { recursive: true });
  mkdirSync(join(folder, "share/orvu"));
  copyFileSync(EXECUTABLE, join(folder, "orvu"));
  chmodSync(join(folder, "orvu"), 0o755);
  copyFileSync(join(PACKAGING, "app.orvu.Orvu.png"), join(icons, "app.orvu.Orvu.png"));
  copyFileSync(
    join(PACKAGING, "app.orvu.Orvu.desktop"),
    join(folder, "share/orvu/app.orvu.Orvu.desktop"),
  );
  copyFileSync(join(PACKAGING, "install-desktop-entry"), join(folder, "install-desktop-entry"));
  chmodSync(join(folder, "install-desktop-entry"), 0o755);
  return folder;
}

test("the archive's script writes a desktop entry that starts Orvu wherever it was unpacked", async ({
  desktop,
}) => {
  const project = desktop.home.write(
    { "main.tex": "\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n" },
    "paper",
  );
  // A name that a desktop entry has to quote and escape.
  const folder = unpackedArchive(desktop.home.path, 'Orvu "new" $HOME');
  await desktop.run(join(folder, "install-desktop-entry"));

  const entry = join(
    desktop.home.environment.XDG_DATA_HOME ?? "",
    "applications/app.orvu.Orvu.desktop",
  );
  const fields = readFileSync(entry, "utf8");
  const icon = /^Icon=(.+)$/m.exec(fields)?.[1] ?? "";
  expect(readFileSync(icon).equals(readFileSync(join(PACKAGING, "app.orvu.Orvu.png")))).toBe(true);
  expect(fields).toMatch(/^Name=Orvu$/m);

  // Started as a launcher starts it, with the program nowhere on PATH.
  const launched = desktop.spawn("gio", ["launch", entry, join(project, "main.tex")]);
  await desktop.window("Orvu");
  await launched.stop();
});
