import { readdirSync, readlinkSync } from "node:fs";
import { expect } from "vitest";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

/** The processes that run in `folder` or below it, as TeX does while it builds a project there. */
function processesIn(folder: string): number[] {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((id) => {
      try {
        const place = readlinkSync(`/proc/${id}/cwd`);
        return place === folder || place.startsWith(`${folder}/`);
      } catch {
        // The process ended meanwhile, or it isn't ours to look at.
        return false;
      }
    })
    .map(Number);
}

test("quitting during a build that never ends leaves no TeX behind", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex":
        "\\documentclass{article}\n\\begin{document}\n\\def\\a{\\a}\\a\n\\end{document}\n",
    },
  });
  await waitFor("TeX at work", () => processesIn(orvu.project).length > 0);

  expect(await orvu.quit()).toBe(0);
  expect(processesIn(orvu.project)).toEqual([]);
});
