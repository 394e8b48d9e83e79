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
