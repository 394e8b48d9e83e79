import * as fs from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { test } from "./harness/test";

test("outside changes reach the page, and its own saves do not", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": "main", "chapters/one.tex": "one" } });
  const { project } = orvu;
  await orvu.call("watch_start", { project });

  await orvu.call("write_text", { project, path: "main.tex", contents: "saved" });
  fs.appendFileSync(join(project, "chapters/one.tex"), " more");
  const change = { path: "chapters/one.tex", kind: "modified", folder: false, from: null };
  await expect
    .poll(() => orvu.events("project://changed"))
    .toEqual([{ project, changes: [change], repository: false }]);
  expect(await orvu.quit()).toBe(0);
});

test("versions are read back after a restart, also through a link", async ({ start, desktop }) => {
  const project = desktop.home.write({}, "paper");
  const texts = ["first", "\uFEFFsecond\r\n", "third ü"];
  const before = await start({ project });
  for (const contents of texts) {
    await before.call("history_snapshot", { project, path: "main.tex", contents, reason: "save" });
  }
  await before.quit();

  const link = join(desktop.home.path, "link");
  fs.symlinkSync(project, link);
  const orvu = await start({ project: link });
  const versions = await orvu.call<{ id: string }[]>("history_list", {
    project: link,
    path: "main.tex",
  });
  const read = [];
  for (const { id } of versions) read.push(await orvu.call("history_read", { project: link, id }));
  expect(read).toEqual(texts.toReversed());
});

test("a linked bibliography gets the edits and stays a link", async ({ start, desktop }) => {
  const { home } = desktop;
  const shared = join(
    home.write({ "refs.bib": "@book{darwin,\n  title = {Origin},\n}\n" }, "shared"),
    "refs.bib",
  );
  const project = home.write(
    { "main.tex": "\\documentclass{article}\n\\begin{document}\nA.\n\\end{document}\n" },
    "paper",
  );
  fs.symlinkSync(shared, join(project, "refs.bib"));
  const orvu = await start({ project });
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find('[role=treeitem][title^="refs.bib"]')).click();
  await orvu.waitForText("Origin", ".cm-content");
  await orvu.press("Ctrl+End");
  await orvu.type("% mine");
  await expect.poll(() => fs.readFileSync(shared, "utf8"), { timeout: 10_000 }).toContain("% mine");
  expect(fs.lstatSync(join(project, "refs.bib")).isSymbolicLink()).toBe(true);
  await orvu.waitForText("refs.bib is a link: saves go to ~/shared/refs.bib");

  // Another program's edit of the shared file shows, though it lies outside the project.
  fs.writeFileSync(shared, "@book{wallace,\n  title = {Malay},\n}\n");
  await orvu.waitForText("Malay", ".cm-content", 10_000);
});

test("keeping Orvu's text over a linked file that isn't UTF-8 text keeps the link", async ({
  start,
  desktop,
}) => {
  const { home } = desktop;
  const shared = join(home.write({ "refs.bib": "@book{darwin,\n}\n" }, "shared"), "refs.bib");
  const project = home.write(
    { "main.tex": "\\documentclass{article}\n\\begin{document}\nA.\n\\end{document}\n" },
    "paper",
  );
  fs.symlinkSync(shared, join(project, "refs.bib"));
  const orvu = await start({ project });
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find('[role=treeitem][title^="refs.bib"]')).click();
  await orvu.waitForText("darwin", ".cm-content");
  const latin = Buffer.from("@book{caf\xe9,\n}\n", "latin1");
  fs.writeFileSync(shared, latin);
  await orvu.waitForText("refs.bib was changed by another program and is no longer UTF-8 text.");

  await orvu.click("Keep Orvu's text");
  await expect.poll(() => fs.readFileSync(shared, "utf8")).toBe("@book{darwin,\n}\n");
  expect(fs.lstatSync(join(project, "refs.bib")).isSymbolicLink()).toBe(true);
  const trash = join(home.environment.XDG_DATA_HOME ?? "", "Trash/files");
  expect(fs.readFileSync(join(trash, "refs.bib"))).toEqual(latin);
});
