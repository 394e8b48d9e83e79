import { readdirSync, readlinkSync, realpathSync } from "node:fs";
import { expect } from "vitest";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

/** The processes that work in `folder` or below it. */
function workingIn(folder: string): string[] {
  const inside = (id: string) => {
    try {
      const working = readlinkSync(`/proc/${id}/cwd`);
      return working === folder || working.startsWith(`${folder}/`);
    } catch {
      // The process has ended meanwhile, or isn't ours to look at.
      return false;
    }
  };
  return readdirSync("/proc").filter((id) => /^\d+$/.test(id) && inside(id));
}

test("quitting while TeX loops leaves no TeX behind", async ({ start }) => {
  const looping = String.raw`\documentclass{article}\begin{document}\def\a{\a}\a\end{document}`;
  const orvu = await start({ project: { "main.tex": looping } });
  const project = realpathSync(orvu.project);
  await waitFor("TeX at work", () => workingIn(project).length > 0);
  expect(await orvu.quit()).toBe(0);
  expect(workingIn(project)).toEqual([]);
});
