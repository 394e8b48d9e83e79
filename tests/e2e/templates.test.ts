import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { delimiter, join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { REPOSITORY } from "./harness/paths";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const DIALOG = "[role=dialog]";
const PREVIEW = "section[aria-label=Preview]";
const TEXMF = "/usr/share/texlive/texmf-dist";

/** The words of the preview that the last build of `project` published. */
function previewText(project: string): string {
  const build = join(project, ".orvu/build");
  const pdf = readdirSync(build).find((name) => name.endsWith(".preview.pdf"));
  return execFileSync("pdftotext", [join(build, pdf ?? "none"), "-"], { encoding: "utf8" });
}

async function newProject(orvu: Orvu): Promise<void> {
  await orvu.press("Ctrl+N");
  await orvu.waitForText("Pick a layout for the new project.", DIALOG);
}

/** Creates the project that the dialog names, and answers its folder once it has built. */
async function createProject(orvu: Orvu, name: string): Promise<string> {
  await orvu.fill("Project name", name);
  await orvu.click("Create project");
  await orvu.waitForText("1 page", PREVIEW, 120_000);
  return join(orvu.desktop.home.path, name);
}

async function screenshots(orvu: Orvu, name: string): Promise<void> {
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`${name}-${theme}-${width}`);
    }
  }
  await orvu.setTheme("light");
  await orvu.resize(1440, 900);
}

test("a project named my_paper with a blank title builds", async ({ start }) => {
  const orvu = await start({ project: {} });
  await newProject(orvu);
  await orvu.find("[role=radio][aria-checked=true][data-id=article]:focus");
  await orvu.press("ArrowRight");
  await orvu.find("[role=radio][aria-checked=true][data-id=thesis]:focus");
  await orvu.press("ArrowLeft");
  await orvu.find("[role=radio][aria-checked=true][data-id=article]:focus");
  await screenshots(orvu, "layout-presets");
  await orvu.click("Journals");
  const journals = await orvu.text(`${DIALOG} [role=radiogroup]`);
  expect(journals.trim().split(/\s+/).join(" ")).toBe(
    "IEEE IEEEtran ACM acmart Springer LNCS llncs Elsevier elsarticle",
  );
  await orvu.click("Your templates");
  await orvu.waitForText("No templates yet", DIALOG);
  await screenshots(orvu, "layout-no-templates");
  await orvu.click("All presets");

  const made = await createProject(orvu, "my_paper");
  expect(readFileSync(join(made, "main.tex"), "utf8")).toContain("\\title{my\\_paper}");
  expect(previewText(made)).toMatch(/^my.paper\n/);
});

test("a saved Git project makes a project that builds after a restart", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write(
    {
      "main.tex":
        "\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n" +
        "\\input{chapters/one}\n\\includegraphics[width=2cm]{figures/plot.pdf}\n\\end{document}\n",
      "chapters/one.tex": "Chapter one.\n",
    },
    "thesis",
  );
  mkdirSync(join(project, "figures"));
  copyFileSync(join(TEXMF, "tex/latex/mwe/example-image.pdf"), join(project, "figures/plot.pdf"));
  const git = (...args: string[]) => execFileSync("git", args, { cwd: project, env: desktop.env });
  git("init", "-q");
  git("-c", "user.name=A", "-c", "user.email=a@b", "commit", "-qm", "first", "--allow-empty");
  execFileSync("pdflatex", ["-interaction=nonstopmode", "main.tex"], { cwd: project });

  const first = await start({ project });
  await first.waitForText("1 page", PREVIEW, 120_000);
  await first.runFromPalette("Save project as template");
  await first.waitForText("Orvu copies the project's sources", DIALOG);
  await first.fill("Name", "Thesis");
  await screenshots(first, "save-template");
  await first.press("Enter");
  await first.waitForText(
    '"Thesis" is saved. Pick it under Your templates when you create a new project.',
    DIALOG,
  );
  await first.find("button:focus");
  await screenshots(first, "save-template-saved");
  await first.click("Done");
  expect(await first.quit()).toBe(0);

  const orvu = await start({ project: {} });
  await newProject(orvu);
  await orvu.click("Your templates");
  await orvu.waitForText("Project, class article", DIALOG);
  await orvu.fill("Template name", "A thesis");
  await orvu.press("Tab");
  await orvu.waitForText("A thesis", `${DIALOG} [role=radiogroup]`);
  await screenshots(orvu, "layout-templates");
  const made = await createProject(orvu, "from-template");
  for (const left of [".git", "main.aux", "main.pdf", "main.log"]) {
    expect(existsSync(join(made, left)), left).toBe(false);
  }
  expect(existsSync(join(made, "figures/plot.pdf"))).toBe(true);
  expect(previewText(made)).toContain("Chapter one.");

  await newProject(orvu);
  await orvu.click("Your templates");
  await orvu.click("Remove template");
  await orvu.waitForText("Click again to remove this template", DIALOG);
  await orvu.click("Click again to remove this template");
  await orvu.waitForText("No templates yet", DIALOG);
});

test("a journal's kit imports with its style, and a project with review on cites", async ({
  start,
  desktop,
}) => {
  const kit = desktop.home.write(
    { "sample.tex": "\\documentclass{elsarticle}\n\\bibliographystyle{elsarticle-num}\n" },
    "kit",
  );
  copyFileSync(join(TEXMF, "tex/latex/elsarticle/elsarticle.cls"), join(kit, "elsarticle.cls"));
  for (const style of ["elsarticle-num", "elsarticle-harv", "elsarticle-num-names"]) {
    copyFileSync(join(TEXMF, `bibtex/bst/elsarticle/${style}.bst`), join(kit, `${style}.bst`));
  }
  const orvu = await start({ project: {} });
  await newProject(orvu);
  await orvu.click("Journal class files...");
  await desktop.pickPath("Choose the folder from the journal's author kit", kit);
  await orvu.waitForText("Journal class, class elsarticle", DIALOG);
  await orvu.waitForText("Add refs.bib, styled with elsarticle-num.bst", DIALOG);
  await orvu.click("review");
  await orvu.fill("Project name", "elsa");
  await orvu.fill("Name of author 1", "Ada Lovelace");
  await orvu.fill("E-mail of author 1", "a_b@x.org");
  await screenshots(orvu, "layout-class-template");
  await orvu.click("Create project");
  await orvu.waitForText("page", PREVIEW, 120_000);
  const made = join(desktop.home.path, "elsa");
  expect(readFileSync(join(made, "main.tex"), "utf8")).toMatch(
    /^\\documentclass\[review\]\{elsarticle\}\n/,
  );
  await waitFor("the citation", () => /like this \[1\]/.test(previewText(made)), 120_000);
});

/** PATH without the folders that hold a Pandoc. */
function pathWithoutPandoc(): string {
  const folders = (process.env.PATH ?? "").split(delimiter);
  return folders.filter((folder) => !existsSync(join(folder, "pandoc"))).join(delimiter);
}

test("a Pandoc template fills in the title and both authors, once Pandoc is there", async ({
  start,
  desktop,
}) => {
  const file = join(
    desktop.home.write({
      "short.latex":
        "\\documentclass{article}\n\\title{$title$}\n\\author{$for(author)$$author$$sep$ \\and " +
        "$endfor$}\n\\begin{document}\n\\maketitle\n$body$\n\\end{document}\n",
    }),
    "short.latex",
  );
  const without = await start({ project: {}, env: { PATH: pathWithoutPandoc() } });
  await newProject(without);
  await without.click("Pandoc template...");
  await desktop.pickPath("Pandoc LaTeX template", file);
  await without.waitForText("Pandoc fills in the title, authors and date.", DIALOG);
  await without.fill("Project name", "sheaves");
  await without.click("Create project");
  await without.waitForText("Download Pandoc", DIALOG);
  await screenshots(without, "pandoc-download");
  await without.click("Cancel");
  await waitFor("one dialog", async () => (await without.count(DIALOG)) === 1);
  expect(existsSync(join(desktop.home.path, "sheaves"))).toBe(false);
  await without.quit();

  const tools = join(REPOSITORY, ".tools/bin");
  const orvu = await start({
    project: {},
    env: { PATH: `${tools}${delimiter}${process.env.PATH}` },
  });
  await newProject(orvu);
  await orvu.click("Your templates");
  await orvu.fill("Title", "On Sheaves");
  await orvu.fill("Name of author 1", "Ada");
  await orvu.click("Add author");
  await orvu.fill("Name of author 2", "Bo");
  const main = readFileSync(join(await createProject(orvu, "sheaves"), "main.tex"), "utf8");
  expect(main).toContain("\\title{On Sheaves}");
  expect(main).toContain("\\author{Ada \\and Bo}");
});

test("a downloaded archive opens and builds without running what it brings", async ({
  start,
  desktop,
}) => {
  const marker = join(desktop.home.path, "marker");
  const source = desktop.home.write(
    {
      "article/main.tex":
        "\\documentclass{article}\n\\begin{document}\nFrom the archive.\n\\end{document}\n",
      "article/latexmkrc": `system('touch ${marker}');\n`,
      "evil/x.tex": "x",
    },
    "downloads",
  );
  const git = (...args: string[]) =>
    execFileSync("git", args, { cwd: join(source, "article"), env: desktop.env });
  git("init", "-q");
  git("add", ".");
  git("-c", "user.name=A", "-c", "user.email=a@b", "commit", "-qm", "first");
  git("config", "core.fsmonitor", `touch ${marker}`);
  execFileSync("tar", ["-czf", "article.tar.gz", "article"], { cwd: source });
  execFileSync("tar", ["-cf", "evil.tar", "-P", "--transform=s,^,../,", "evil/x.tex"], {
    cwd: source,
  });

  const orvu = await start({ project: {} });
  await newProject(orvu);
  await orvu.click("Project archive...");
  await desktop.pickPath("Template archive", join(source, "evil.tar"));
  await orvu.waitForText("evil.tar contains the unsafe path ../evil/x.tex", DIALOG);
  expect(existsSync(join(desktop.home.path, "evil"))).toBe(false);
  await orvu.click("Project archive...");
  await desktop.pickPath("Template archive", join(source, "article.tar.gz"));
  await orvu.waitForText("1 page", PREVIEW, 120_000);
  const made = join(desktop.home.path, "article");
  expect(readdirSync(made).sort()).toEqual([".orvu", "latexmkrc.txt", "main.tex"]);
  expect(previewText(made)).toContain("From the archive.");
  expect(existsSync(marker)).toBe(false);
});

test("a preset rewrites the open project's preamble and keeps its text", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex":
        "\\documentclass{article}\n\\title{Old}\n\\begin{document}\n\\maketitle\nKept text.\n" +
        "\\end{document}\n",
    },
  });
  await orvu.waitForText("1 page", PREVIEW, 120_000);
  const openLayout = async () => {
    await orvu.runFromPalette("Change layout preset");
    await orvu.waitForText("Your text stays as it is.", DIALOG);
  };
  await openLayout();
  await orvu.control("Use Article");
  await orvu.click("Journals");
  await orvu.click("IEEE");
  await orvu.fill("Title", "New title");
  await screenshots(orvu, "layout-apply");
  await orvu.click("Use IEEE");
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
  // The rich modes show a page header in the place of the preamble.
  await orvu.changeSettings({ editorMode: "source" });
  await waitFor("the new class", async () => (await orvu.text(".cm-content")).includes("IEEEtran"));
  const text = await orvu.text(".cm-content");
  expect(text).toContain("New title");
  expect(text).toContain("Kept text.");

  await openLayout();
  await orvu.control("Update layout");
  await orvu.waitForText("Current", `${DIALOG} [role=radio][aria-checked=true]`);
  const scrim = await orvu.find("button[aria-label='Close layout presets']");
  const { width, height } = await scrim.getSize();
  await scrim.click({ x: 10 - Math.round(width / 2), y: 10 - Math.round(height / 2) });
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
});

/** Whether each control answers a press at its middle: it is in view, and nothing covers it. */
function reachable(selectors: string[]): Record<string, boolean> {
  const seen: Record<string, boolean> = {};
  for (const selector of selectors) {
    const element = document.querySelector(selector);
    const box = element?.getBoundingClientRect();
    const hit = box && document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    seen[selector] = Boolean(hit && element?.contains(hit));
  }
  return seen;
}

/** Whether `end`, where the text in `selector` last has it, lies inside the box that holds it. */
function showsItsEnd(selector: string, end: string): boolean {
  const element = document.querySelector(selector);
  if (!element) return false;
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  let found: { node: Node; at: number } | undefined;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = (node.textContent ?? "").lastIndexOf(end);
    if (at >= 0) found = { node, at };
  }
  if (!found) return false;
  const range = document.createRange();
  range.setStart(found.node, found.at);
  range.setEnd(found.node, found.at + end.length);
  const text = range.getBoundingClientRect();
  // The element that clips the text is the one that holds it.
  const box = (found.node.parentElement ?? element).getBoundingClientRect();
  // Text cut off behind an ellipsis is laid out with no width.
  return text.width > 0 && text.left >= box.left - 1 && text.right <= box.right + 1;
}

test("the new project dialog keeps its controls in reach at either width", async ({
  start,
  desktop,
}) => {
  const location = desktop.home.write(
    {},
    "Documents/a folder with a rather long name for the papers of the group/and then 2026",
  );
  const orvu = await start({ project: {}, env: { ORVU_DOCUMENTS_DIR: location } });
  await newProject(orvu);
  const controls = [
    `${DIALOG} header h2`,
    `${DIALOG} .settings input`,
    `${DIALOG} .location .button`,
    `${DIALOG} footer .primary`,
  ];
  for (const width of [1440, 720]) {
    await orvu.resize(width, 900);
    expect(await orvu.browser.execute(reachable, controls)).toEqual(
      Object.fromEntries(controls.map((selector) => [selector, true])),
    );
    // Nothing in the dialog scrolls sideways, however long the location is.
    const sideways = await orvu.browser.execute(
      (dialog) =>
        [...document.querySelectorAll(`${dialog} *`)]
          .filter((element) => element.scrollWidth > element.clientWidth + 1)
          .filter((element) => ["auto", "scroll"].includes(getComputedStyle(element).overflowX))
          .map((element) => element.className),
      DIALOG,
    );
    expect(sideways).toEqual([]);
    // The end of a long location, the project's own folder, stays in sight.
    expect(await orvu.browser.execute(showsItsEnd, `${DIALOG} .location`, "/Untitled")).toBe(true);
  }
  await screenshots(orvu, "new-project");
});
