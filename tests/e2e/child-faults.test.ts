import { readFileSync, writeFileSync } from "node:fs";
import { delimiter, join } from "node:path";
import { expect, onTestFinished } from "vitest";
import * as languageServer from "../stand-ins/language-server";
import type { Orvu } from "./harness/orvu";
import { REPOSITORY } from "./harness/paths";
import { isRunning, processTree, runsOf } from "./harness/processes";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const EDITOR = ".cm-content";
const NOTICE = "[role=status]";
// TeX counts for some seconds here, which leaves time to end it in the middle of a build.
const SLOW = "\\newcount\\n\\loop\\advance\\n by 1 \\ifnum\\n<60000000 \\repeat\n";
const MAIN =
  "\\documentclass{article}\n\\begin{document}\nTides.\n\\input{slow}\n\\end{document}\n";
const PAPER = { "main.tex": MAIN, "slow.tex": SLOW };

/** Types at the end of the main file and waits until that is saved. */
async function typeSaved(orvu: Orvu, text: string): Promise<void> {
  await orvu.find(".cm-editor.cm-focused");
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.press("Ctrl+End");
  await orvu.type(text);
  await expect.poll(() => orvu.read("main.tex"), { timeout: 10_000 }).toBe(MAIN + text);
}

/** The TeX that builds the document itself, not the shell that latexmk starts it with. */
const buildingTex = (orvu: Orvu) =>
  runsOf(orvu.process.pid, "pdflatex").filter((pid) =>
    readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith("pdflatex\0"),
  );

test("a TeX killed in the middle of a build is reported as such, and the next change builds", async ({
  start,
}) => {
  const orvu = await start({ project: PAPER });
  const [tex] = await waitFor("TeX to build", () => buildingTex(orvu).at(0) && buildingTex(orvu));
  process.kill(tex, "SIGKILL");
  await orvu.click("1 error");
  await orvu.waitForText("TeX was stopped before it finished");
  await orvu.waitForText("Orvu builds again at your next change.");
  expect(orvu.read("main.tex")).toBe(MAIN);

  writeFileSync(join(orvu.project, "slow.tex"), "Quick.\n");
  await orvu.find("section[aria-label=Preview] canvas");
  await orvu.waitForText("Tides.", EDITOR);
});

test("a language server that dies is started again, and says so", async ({ start }) => {
  const server = languageServer.start();
  onTestFinished(server.close);
  const orvu = await start({ project: PAPER, env: server.environment });
  const answered = (started: number) =>
    expect.poll(() => server.knowsFiles(started), { timeout: 20_000 }).toBe(true);
  await answered(1);
  for (const pid of runsOf(orvu.process.pid, "language-server")) process.kill(pid, "SIGKILL");
  await orvu.waitForText("The language server stopped, so Orvu started it again.", NOTICE);
  await answered(2);
});

test("a killed web process comes back with the project, its saved text and a word why", async ({
  start,
}) => {
  const orvu = await start({ project: PAPER });
  await typeSaved(orvu, "% flow\n");
  const [web] = runsOf(orvu.process.pid, "WebKitWebProcess");
  process.kill(web, "SIGKILL");
  const again = await orvu.reconnect();
  await again.waitForText("This window stopped unexpectedly, so Orvu started it again.", NOTICE);
  await again.waitForText("All saved text is here.", NOTICE);
  await again.waitForText("% flow", EDITOR);
  expect(again.read("main.tex")).toBe(`${MAIN}% flow\n`);
});

test("quitting in the middle of a build, a conversion and completion leaves no child", async ({
  start,
}) => {
  const server = languageServer.start();
  onTestFinished(server.close);
  const pandoc = join(REPOSITORY, ".tools/bin");
  // Long enough that Pandoc is still reading it when Orvu quits.
  const paragraph = "The rate $r_i = k x_i^2$ agrees with the model within its error. ".repeat(8);
  const long = Array.from(
    { length: 120 },
    (_, index) => `\\section{Stage ${index}}\n${`${paragraph}\n\n`.repeat(10)}`,
  );
  const orvu = await start({
    project: { ...PAPER, "main.tex": MAIN.replace("Tides.", long.join("\n")) },
    env: { PATH: [pandoc, server.environment.PATH].join(delimiter) },
  });
  const inspect = () =>
    orvu.browser.execute((project) => {
      const body = JSON.stringify({ project, root: "main.tex" });
      void fetch("ipc://localhost/convert_inspect", { method: "POST", body }).catch(
        () => undefined,
      );
    }, orvu.project);
  // Each conversion is over in a moment, so one is asked for until a Pandoc is seen at work.
  let asked = 0;
  const running = (program: string) => async () => {
    if (runsOf(orvu.process.pid, program).length > 0) return true;
    if (program === "pandoc" && Date.now() - asked > 1000) {
      asked = Date.now();
      await inspect();
    }
    return false;
  };
  await waitFor("TeX, Pandoc and the language server to run", async () => {
    const all = await Promise.all(
      ["pdflatex", "pandoc", "language-server"].map((p) => running(p)()),
    );
    return all.every(Boolean);
  });
  const started = processTree(orvu.process.pid);
  expect(await orvu.quit()).toBe(0);
  await expect.poll(() => started.filter(isRunning), { timeout: 10_000 }).toEqual([]);
});
