import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { expect, onTestFinished } from "vitest";
import table from "../../apps/desktop/ui/src/settings/actions.json";
import menuBar from "../../apps/desktop/ui/src/shell/menu/menu-bar.json";
import listed from "../../apps/desktop/ui/src/shell/palette/palette-actions.json";
import * as languageServer from "../stand-ins/language-server";
import type { Desktop } from "./harness/desktop";
import type { Orvu, StartOptions } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

// Every action, run from the menu bar, from the palette and by its chord, does what it says.

const MAIN = [
  "\\documentclass{article}",
  "\\begin{document}",
  "\\section{Intro}\\label{sec:intro}",
  "Some words here.",
  "",
  "Other words there.",
  "",
  "\\input{chapter}",
  "\\newpage",
  "See \\ref{sec:intro}.",
  "\\newpage",
  "The end.",
  "\\end{document}",
  "",
].join("\n");
const PAPER = { "main.tex": MAIN, "chapter.tex": "\\section{Later}\nMore words.\n" };

type ActionId = keyof typeof table;
type Road = "menu" | "palette" | "chord";

interface MenuNode {
  id: string;
  label: string;
  groups?: MenuNode[][];
}

/** The labels to click, from "Menu" on, to reach each item of the menu bar. */
const MENU_PATHS = new Map<string, string[]>();
(function walk(groups: MenuNode[][], trail: string[]) {
  for (const node of groups.flat()) {
    if (node.groups) walk(node.groups, [...trail, node.label]);
    else MENU_PATHS.set(node.id, [...trail, node.label]);
  }
})(menuBar as MenuNode[][], []);

/** The items whose text comes from the sync provider, here Git. */
const GIT_LABELS: Record<string, string> = {
  "sync-save": "Commit...",
  "sync-pull": "Pull",
  "sync-push": "Push",
};

const PALETTE_LABELS = new Map(
  listed.map(({ id, label }) => [id, label ?? table[id as ActionId].label]),
);

interface Case {
  /** Puts the window in the state that the action needs. */
  before?: (orvu: Orvu) => Promise<void>;
  /** The palette's text for the action in that state, when it isn't the listed one. */
  palette?: string;
  /** Waits for what the action does. */
  effect: (orvu: Orvu) => Promise<void>;
  /** Puts the window back as it was; Escape when not given. */
  after?: (orvu: Orvu) => Promise<void>;
}

function cursorLine(): string | undefined {
  const node = document.getSelection()?.anchorNode;
  const element = node instanceof Element ? node : node?.parentElement;
  return element?.closest(".cm-line")?.textContent ?? undefined;
}

/** Puts the cursor on `line` (from 1), `right` characters in, and may select the word there. */
function at(line: number, right = 0, select = false) {
  return async (orvu: Orvu) => {
    await orvu.browser.execute(() => document.querySelector<HTMLElement>(".cm-content")?.focus());
    await orvu.press("Ctrl+Home", ...Array<string>(line - 1).fill("ArrowDown"), "Home");
    await orvu.press(...Array<string>(right).fill("ArrowRight"));
    if (select) await orvu.press("Ctrl+Shift+ArrowRight");
  };
}

const MODAL = ":is([aria-modal=true], dialog[open], [role=alertdialog])";

async function modalGone(orvu: Orvu): Promise<void> {
  await waitFor("the dialogs to close", async () => {
    const open = await orvu.count(MODAL);
    if (open > 0) await orvu.press("Escape");
    return open === 0;
  });
}

/** A dialog whose name starts with `name`. */
const dialog = (name: string): Case => ({
  effect: (orvu) => orvu.find(`${MODAL}[aria-label^="${name}"]`).then(() => {}),
  after: modalGone,
});

const focusOn = (label: string): Case => ({
  async effect(orvu) {
    await waitFor(`the focus on ${label}`, () =>
      orvu.browser.execute(
        (wanted) => document.activeElement?.getAttribute("aria-label") === wanted,
        label,
      ),
    );
  },
  after: (orvu) => orvu.press("Escape"),
});

/** An edit of the selected word, undone afterwards. */
const edit = (result: string, line = 4): Case => ({
  before: at(line, 0, true),
  effect: (orvu) => orvu.waitForText(result, ".cm-content"),
  async after(orvu) {
    await orvu.press("Ctrl+Z");
    await expect.poll(() => orvu.text(".cm-content")).not.toContain(result);
  },
});

const NOTICE = "[aria-label=Notification]";

/** A hint on the first line, where the action finds nothing to work on. */
const hint = (text: string): Case => ({
  before: at(1),
  effect: (orvu) => orvu.waitForText(text, "[role=status], [role=alert]"),
  // Gone before the next road, which would find this road's hint still showing.
  async after(orvu) {
    await waitFor("the hint to go", async () => {
      const dismiss = `${NOTICE} [aria-label=Dismiss]`;
      await orvu.browser.execute(
        (button) => document.querySelector<HTMLElement>(button)?.click(),
        dismiss,
      );
      return (await orvu.count(NOTICE)) === 0;
    });
  },
});

async function closePanel(orvu: Orvu, chord: string): Promise<void> {
  if ((await orvu.count(".side-panel")) > 0) await orvu.press(chord);
  await expect.poll(() => orvu.count(".side-panel")).toBe(0);
}

/** A side panel that the action opens and `chord` closes again. */
const panel = (text: string, chord: string, palette?: string): Case => ({
  palette,
  effect: (orvu) => orvu.waitForText(text, ".side-panel"),
  after: (orvu) => closePanel(orvu, chord),
});

const modeChecked = (mode: string) => (orvu: Orvu) =>
  orvu
    .find(`[role=radiogroup][aria-label="Editor mode"] [aria-checked=true][title^="${mode} mode"]`)
    .then(() => {});

const setting = (name: string) => (orvu: Orvu) =>
  orvu.browser.execute((key) => JSON.parse(localStorage.getItem("settings") ?? "{}")[key], name);

function previewScroller(): number {
  const preview = document.querySelector("section[aria-label=Preview]");
  const scroller = [...(preview?.querySelectorAll<HTMLElement>("*") ?? [])].find(
    (element) =>
      element.scrollHeight > element.clientHeight + 10 &&
      getComputedStyle(element).overflowY !== "visible",
  );
  return scroller?.scrollTop ?? -1;
}

function previewsShown(): number {
  const previews = [...document.querySelectorAll("section[aria-label=Preview]")];
  return previews.filter((preview) => preview.getClientRects().length > 0).length;
}

const zoomText = (orvu: Orvu) => orvu.text("[aria-label=Zoom]");

function lastBuild(orvu: Orvu): number {
  const output = join(orvu.project, ".orvu/build");
  if (!existsSync(output)) return 0;
  return Math.max(0, ...readdirSync(output).map((name) => statSync(join(output, name)).mtimeMs));
}

/** A build that writes the output again. */
const building = (): Case => {
  let before = 0;
  return {
    async before(orvu) {
      await expect.poll(() => lastBuild(orvu), { timeout: 30_000 }).toBeGreaterThan(0);
      await orvu.waitForText("pages", "section[aria-label=Preview]");
      // The build of the road before may still be writing its files.
      await expect
        .poll(() => orvu.text("section[aria-label=Preview]"), { timeout: 60_000 })
        .not.toContain("Building...");
      before = lastBuild(orvu);
    },
    effect: (orvu) =>
      expect.poll(() => lastBuild(orvu), { timeout: 60_000 }).toBeGreaterThan(before),
    after: async () => {},
  };
};

/** Answers a native dialog once it shows, by pressing Escape there. */
const native = (title: string | RegExp, desktop: Desktop): Case => ({
  effect: () => desktop.answerDialog(title, "Escape"),
  after: async () => {},
});

interface World {
  desktop: Desktop;
  server: ReturnType<typeof languageServer.start>;
}

function cases({ desktop, server }: World): Partial<Record<ActionId, Case>> {
  return {
    "new-project": dialog("New project"),
    "open-folder": native("Open folder", desktop),
    save: {
      async before(orvu) {
        await orvu.changeSettings({ autosave: false });
        await at(12)(orvu);
        await orvu.type("Unsaved ");
        await orvu.waitForText("Edited", "header");
      },
      effect: (orvu) => expect.poll(() => orvu.read("main.tex")).toContain("Unsaved The end."),
      async after(orvu) {
        await orvu.press("Ctrl+Z", "Ctrl+S");
        await expect.poll(() => orvu.read("main.tex")).toBe(MAIN);
        await orvu.changeSettings({ autosave: true });
      },
    },
    "save-template": dialog("Save project as template"),
    "close-project": {
      effect: (orvu) => orvu.waitForText("Start writing"),
      async after(orvu) {
        await runFromMenu(orvu, ["File", "Open Recent", "paper"]);
        await orvu.find(".cm-editor");
      },
    },
    history: dialog("History"),
    "new-file": focusOn("New file in the project"),
    "new-folder": focusOn("New folder in the project"),
    bibliography: panel("Bibliography", "Ctrl+Shift+B", "Show bibliography"),
    sync: panel("Sync", "Ctrl+Alt+G", "Show sync panel"),
    "sync-save": { ...panel("No changes.", "Ctrl+Alt+G"), palette: "Commit changes" },
    "sync-pull": {
      palette: "Pull from the server",
      effect: (orvu) => orvu.waitForText("Already up to date.", ".side-panel"),
      after: (orvu) => closePanel(orvu, "Ctrl+Alt+G"),
    },
    "sync-push": {
      palette: "Push to the server",
      effect: (orvu) => orvu.waitForText("Your commits are on the server.", ".side-panel"),
      after: (orvu) => closePanel(orvu, "Ctrl+Alt+G"),
    },
    "sync-file-history": {
      ...panel("Start", "Ctrl+Alt+G"),
      palette: "Show commit history of this file",
    },
    "sync-branch": {
      palette: "Create a branch",
      effect: (orvu) => orvu.find(".side-panel [aria-label='New branch']").then(() => {}),
      after: (orvu) => closePanel(orvu, "Ctrl+Alt+G"),
    },
    "review-added": edit("\\added{Some}"),
    "review-deleted": edit("\\deleted{Some}"),
    "review-comment": edit("Some\\comment{}"),
    "review-accept": dialog("Accept all changes"),
    "review-reject": dialog("Reject all changes"),
    research: {
      palette: "Show research",
      effect: (orvu) => orvu.find('[aria-label^="Research: "]').then(() => {}),
      async after(orvu) {
        await orvu.runFromPalette("Back to the editor");
        await orvu.find(".cm-editor.cm-focused");
      },
    },
    capture: dialog("Keep in"),
    layout: dialog("Layout preset"),
    document: panel("Document", "Ctrl+Shift+D", "Show document settings"),
    build: building(),
    reveal: {
      async before(orvu) {
        await orvu.waitForText("3 pages", "section[aria-label=Preview]");
        // On the last page, which a preview of this height doesn't show at first.
        await at(12)(orvu);
        await orvu.browser.execute(() => {
          const preview = document.querySelector("section[aria-label=Preview]");
          for (const element of preview?.querySelectorAll<HTMLElement>("*") ?? []) {
            element.scrollTop = 0;
          }
        });
      },
      effect: (orvu) =>
        expect.poll(() => orvu.browser.execute(previewScroller)).toBeGreaterThan(1000),
      after: async () => {},
    },
    benchmark: {
      effect: (orvu) => orvu.find("[aria-label=Benchmark]").then(() => {}),
      after: (orvu) => orvu.click("Close results"),
    },
    "clean-build": building(),
    submission: dialog("Package for submission"),
    equation: dialog("Insert equation"),
    bold: edit("\\textbf{Some}"),
    italic: edit("\\emph{Some}"),
    underline: edit("\\underline{Some}"),
    strikethrough: edit("\\sout{Some}"),
    "inline-code": edit("\\texttt{Some}"),
    "inline-math": edit("$Some$"),
    "move-block-up": {
      ...edit("Other words there.\n\nSome words here.", 6),
      effect: (orvu) =>
        expect.poll(() => orvu.text(".cm-content")).toMatch(/Other words there\.\s+Some words/),
    },
    "move-block-down": {
      ...edit("", 4),
      effect: (orvu) =>
        expect.poll(() => orvu.text(".cm-content")).toMatch(/Other words there\.\s+Some words/),
      async after(orvu) {
        await orvu.press("Ctrl+Z");
        await expect.poll(() => orvu.text(".cm-content")).toMatch(/Some words here\.\s+Other/);
      },
    },
    "toggle-comment": edit("% Some words here."),
    "code-block": edit("\\begin{lstlisting}", 12),
    flowchart: edit("\\includegraphics", 12),
    symbols: dialog("Symbols"),
    cheatsheet: dialog("LaTeX cheat sheet"),
    guide: {
      effect: (orvu) => orvu.waitForText("Orvu Guide"),
      async after(orvu) {
        await runFromMenu(orvu, ["File", "Open Recent", "paper"]);
        await orvu.waitForText("Intro", "[aria-label=Outline]");
      },
    },
    definition: {
      async before(orvu) {
        await at(10, 11)(orvu);
        await expect.poll(() => server.knowsFiles(1)).toBe(true);
      },
      effect: (orvu) =>
        expect
          .poll(() => orvu.browser.execute(cursorLine))
          .toBe("\\section{Intro}\\label{sec:intro}"),
      after: async () => {},
    },
    spellcheck: {
      palette: "Turn off spell check",
      effect: (orvu) => expect.poll(() => setting("spellcheck")(orvu)).toBe(false),
      after: (orvu) => orvu.changeSettings({ spellcheck: true }),
    },
    find: focusOn("Find"),
    "find-next": focusOn("Find"),
    "find-previous": focusOn("Find"),
    replace: {
      effect: (orvu) => orvu.find("[aria-label='Replace with']").then(() => {}),
      after: (orvu) => orvu.press("Escape"),
    },
    "project-search": {
      effect: (orvu) => orvu.waitForText("Find in project", ".side-panel"),
      async after(orvu) {
        await orvu.click("Close find in project");
        await expect.poll(() => orvu.count(".side-panel")).toBe(0);
      },
    },
    "extract-section": hint("Put the cursor in a section to move it to its own file."),
    "inline-file": hint("Put the cursor on an \\input or \\include line to inline that file."),
    palette: dialog("Command palette"),
    sidebar: {
      effect: (orvu) => expect.poll(() => orvu.count("[aria-label=Outline]")).toBe(0),
      async after(orvu) {
        await orvu.press("Ctrl+Alt+S");
        await orvu.find("[aria-label=Outline]");
      },
    },
    settings: dialog("Settings"),
    about: {
      effect: (orvu) => orvu.waitForText("Open-source software", MODAL),
      after: modalGone,
    },
    "editor-mode-next": {
      palette: "Switch to the next editor mode",
      effect: modeChecked("Blocks"),
      after: (orvu) => orvu.press("Ctrl+Alt+1").then(() => modeChecked("Source")(orvu)),
    },
    "editor-mode-source": {
      before: (orvu) => orvu.press("Ctrl+Alt+3").then(() => modeChecked("Visual")(orvu)),
      effect: modeChecked("Source"),
      after: async () => {},
    },
    "editor-mode-blocks": {
      effect: modeChecked("Blocks"),
      after: (orvu) => orvu.press("Ctrl+Alt+1").then(() => modeChecked("Source")(orvu)),
    },
    "editor-mode-visual": {
      effect: modeChecked("Visual"),
      after: (orvu) => orvu.press("Ctrl+Alt+1").then(() => modeChecked("Source")(orvu)),
    },
    focus: {
      palette: "Dim other paragraphs",
      effect: (orvu) => expect.poll(() => setting("dimParagraphs")(orvu)).toBe(true),
      after: (orvu) => orvu.changeSettings({ dimParagraphs: false }),
    },
    preview: {
      palette: "Hide preview",
      effect: (orvu) => expect.poll(() => orvu.browser.execute(previewsShown)).toBe(0),
      async after(orvu) {
        await orvu.press("Ctrl+Alt+P");
        await orvu.find("section[aria-label=Preview] canvas");
      },
    },
    theme: {
      palette: "Switch to dark theme",
      effect: (orvu) => orvu.find("[data-theme=dark]").then(() => {}),
      after: (orvu) => orvu.changeSettings({ theme: "system" }),
    },
    "pdf-search": focusOn("Find in PDF"),
    "pdf-zoom-in": zoom("Ctrl+0"),
    "pdf-zoom-out": zoom("Ctrl+0"),
    "pdf-zoom-reset": {
      async before(orvu) {
        const fit = await zoomText(orvu);
        await orvu.press("Ctrl+=");
        await expect.poll(() => zoomText(orvu)).not.toBe(fit);
        zoomedFrom.fit = fit;
      },
      effect: (orvu) => expect.poll(() => zoomText(orvu)).toBe(zoomedFrom.fit),
      after: async () => {},
    },
    "pdf-export": native("Export PDF", desktop),
    "pdf-print": native("Print", desktop),
    "export-docx": dialog("Export"),
    "export-markdown": dialog("Export"),
    "export-html": dialog("Export"),
    "export-epub": dialog("Export"),
    "import-docx": native("Import Word document", desktop),
    "import-markdown": native("Import Markdown", desktop),
    "cite-zotero": { ...dialog("Cite from Zotero"), before: at(4) },
  };
}

const zoomedFrom = { fit: "" };

function zoom(reset: string): Case {
  return {
    async before(orvu) {
      await orvu.waitForText("%", "[aria-label=Zoom]");
      zoomedFrom.fit = await zoomText(orvu);
    },
    effect: (orvu) => expect.poll(() => zoomText(orvu)).not.toBe(zoomedFrom.fit),
    async after(orvu) {
      await orvu.press(reset);
      await expect.poll(() => zoomText(orvu)).toBe(zoomedFrom.fit);
    },
  };
}

/** Clicks through the menu bar: "Menu", then each label, in the panel that last opened. */
async function runFromMenu(orvu: Orvu, labels: string[]): Promise<void> {
  await orvu.click("Menu");
  for (const label of labels) {
    const row = await waitFor(`the menu item ${label}`, () =>
      orvu.browser.execute((wanted) => {
        for (const panel of [...document.querySelectorAll("[role=menu]")].reverse()) {
          for (const row of panel.querySelectorAll<HTMLButtonElement>(":scope > button")) {
            const text = row.querySelector(".truncate")?.textContent?.trim();
            if (text === wanted && !row.disabled) return row;
          }
        }
        return null;
      }, label),
    );
    await orvu.browser.$(row as unknown as WebdriverIO.Element).click();
  }
}

function roadsOf(id: ActionId): Road[] {
  const roads: Road[] = [];
  if (MENU_PATHS.has(id)) roads.push("menu");
  if (PALETTE_LABELS.has(id)) roads.push("palette");
  if (table[id].chord) roads.push("chord");
  return roads;
}

async function runBy(orvu: Orvu, id: ActionId, road: Road, palette?: string): Promise<void> {
  if (road === "chord") return orvu.press(table[id].chord!.replace("Mod", "Ctrl"));
  if (road === "palette") return orvu.runFromPalette(palette ?? PALETTE_LABELS.get(id)!);
  const path = MENU_PATHS.get(id)!;
  await runFromMenu(orvu, [...path.slice(0, -1), GIT_LABELS[id] ?? path.at(-1)!]);
}

/** A project with a Git server of its own, so that every sync action has something to do. */
function projectWithServer(desktop: Desktop): string {
  const folder = desktop.home.write(PAPER, "paper");
  const server = join(desktop.home.path, "server.git");
  const git = (...args: string[]) =>
    execFileSync("git", ["-c", "user.name=A", "-c", "user.email=a@example.org", ...args], {
      cwd: folder,
    });
  git("init", "-q", "-b", "main");
  git("add", ".");
  git("commit", "-qm", "Start");
  execFileSync("git", ["init", "-q", "--bare", server]);
  git("remote", "add", "origin", server);
  git("push", "-q", "-u", "origin", "main");
  return folder;
}

async function openPaper(start: (options: StartOptions) => Promise<Orvu>, desktop: Desktop) {
  // Going to a definition asks the language server, which isn't packaged here.
  const server = languageServer.start();
  onTestFinished(server.close);
  const orvu = await start({ project: projectWithServer(desktop), env: server.environment });
  await orvu.changeSettings({ editorMode: "source", dimParagraphs: false });
  await orvu.find("section[aria-label=Preview] canvas");
  await orvu.waitForText("Intro", "[aria-label=Outline]");
  return { orvu, world: { desktop, server } };
}

/** Runs each action of `ids` by every road it has, and checks what it did each time. */
async function tryActions(orvu: Orvu, world: World, ids: ActionId[]): Promise<void> {
  const all = cases(world);
  for (const id of ids) {
    const step = all[id];
    if (!step) throw new Error(`No check for ${id}`);
    for (const road of roadsOf(id)) {
      try {
        await at(1)(orvu);
        await step.before?.(orvu);
        await runBy(orvu, id, road, step.palette);
        await step.effect(orvu);
        await (step.after ?? modalGone)(orvu);
      } catch (error) {
        throw new Error(`${id} from the ${road}`, { cause: error });
      }
    }
  }
}

const ALL = Object.keys(table) as ActionId[];
/** Offered only while a research space is linked to Zotero, or while Orvu can update itself. */
const OFFERED_NOW_AND_THEN: ActionId[] = ["zotero-sync", "check-updates"];
const GROUPS: Record<string, ActionId[]> = {
  writing: ALL.filter((id) => ["Writing", "Format"].includes(table[id].group)),
  "viewing and building": ALL.filter((id) => ["View", "Build"].includes(table[id].group)),
  "projects, sync and research": ALL.filter((id) =>
    ["Project", "Research"].includes(table[id].group),
  ),
};

for (const [name, ids] of Object.entries(GROUPS)) {
  test(`every action for ${name} works from the menu, the palette and its chord`, async ({
    start,
    desktop,
  }) => {
    const { orvu, world } = await openPaper(start, desktop);
    await tryActions(
      orvu,
      world,
      ids.filter((id) => !OFFERED_NOW_AND_THEN.includes(id)),
    );
  }, 600_000);
}

test("the menu bar's own items set the look, keep or forget projects, print, help and exit", async ({
  start,
  desktop,
}) => {
  const { orvu } = await openPaper(start, desktop);
  // The menu bar from the keyboard: the arrows wrap, Right and Left go in and out, Tab leaves.
  const focusedRow = () =>
    orvu.browser.execute(() => document.activeElement?.querySelector(".truncate")?.textContent);
  await orvu.click("Menu");
  const rows: [string, string][] = [
    ["ArrowUp", "Settings"],
    ["ArrowDown", "File"],
    ["ArrowRight", "New Project..."],
    ["End", "Exit"],
    ["ArrowDown", "New Project..."],
    ["ArrowLeft", "File"],
    ["End", "Settings"],
    ["Home", "File"],
  ];
  for (const [key, row] of rows) {
    await orvu.press(key);
    expect(await focusedRow(), `after ${key}`).toBe(row);
  }
  await orvu.press("Tab");
  await expect.poll(() => orvu.count("[role=menu]")).toBe(0);

  for (const [label, theme] of [
    ["Dark", "dark"],
    ["Light", "light"],
  ]) {
    await runFromMenu(orvu, ["View", "Appearance", label]);
    await orvu.find(`[data-theme=${theme}]`);
  }
  await runFromMenu(orvu, ["View", "Appearance", "Match System"]);
  await expect.poll(() => orvu.count("[data-theme]")).toBe(0);

  const reopens = setting("reopenLastProject");
  const before = (await reopens(orvu)) !== false;
  await runFromMenu(orvu, ["File", "Reopen Last Project at Startup"]);
  await expect.poll(() => reopens(orvu)).toBe(!before);

  // The insert menu keeps Ctrl+N and Ctrl+P for moving through its list, before any chord.
  await at(5)(orvu);
  await orvu.type("/");
  await orvu.find("#cm-slash-0[aria-selected=true]");
  await orvu.press("Ctrl+N");
  await orvu.find("#cm-slash-1[aria-selected=true]");
  await orvu.press("Ctrl+P");
  await orvu.find("#cm-slash-0[aria-selected=true]");
  await orvu.press("Escape", "Backspace");
  expect(await orvu.count(MODAL)).toBe(0);
  await expect.poll(() => orvu.read("main.tex")).toBe(MAIN);

  await runFromMenu(orvu, ["Help", "TeX Users Group Website"]);
  await expect.poll(() => desktop.home.openedUrls()).toEqual(["https://tug.org/"]);

  // Printing goes to the system's dialog, where a file stands in for a printer.
  await orvu.press("Ctrl+P");
  await desktop.answerDialog("Print", "Down", "Return");
  const printed = () =>
    readdirSync(desktop.home.path, { recursive: true, encoding: "utf8" }).filter(
      (path) => path.endsWith("paper.pdf") && !path.startsWith("paper/"),
    );
  await expect.poll(printed).toHaveLength(1);
  expect(execFileSync("head", ["-c", "5", join(desktop.home.path, printed()[0])]).toString()).toBe(
    "%PDF-",
  );

  await orvu.click("Menu");
  await orvu.click("Help");
  await orvu.waitForText("TeX Users Group Website", "[role=menu]");
  expect(await orvu.text("[role=menu]")).not.toContain("Check for Updates");
  await orvu.press("Escape", "Escape");
  await orvu.searchPalette("Sync research with Zotero");
  await orvu.waitForText("Nothing matches");
  await orvu.press("Escape");

  await runFromMenu(orvu, ["File", "Open Recent", "Clear Menu"]);
  await orvu.click("Menu");
  await orvu.click("File");
  await orvu.click("Open Recent");
  await orvu.find("[role=menu] button:disabled");
  expect((await orvu.text("[role=menu]:last-of-type")).trim()).toBe("Clear Menu");
  await orvu.press("Escape", "Escape", "Escape");

  // Exit asks about unsaved text first, and Cancel keeps Orvu running.
  await orvu.changeSettings({ autosave: false });
  for (const file of ["chapter.tex", "main.tex"]) {
    await orvu.runFromPalette(file);
    await orvu.waitForText(file, "h1");
    await at(2)(orvu);
    await orvu.type("% mine\n");
  }
  await runFromMenu(orvu, ["File", "Exit"]);
  await orvu.waitForText("2 files have unsaved changes.", "[role=alertdialog]");
  await orvu.click("Cancel");
  await expect.poll(() => orvu.count("[role=alertdialog]")).toBe(0);
  await orvu.type("% still here\n");
  await runFromMenu(orvu, ["File", "Exit"]);
  await orvu.waitForText("2 files have unsaved changes.", "[role=alertdialog]");
  await orvu.clickClosing("Don't Save");
  expect(await orvu.process.exited).toBe(0);
  expect(orvu.read("main.tex")).toBe(MAIN);
});
