import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import * as fs from "node:fs";
import { basename, dirname, join } from "node:path";
import { gunzipSync } from "node:zlib";
import { describe, expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

// Documents that others wrote, named by scripts/real-documents: one "package path" a line, the path
// below the folder that holds the unpacked packages. Without them there is nothing to try.
const ROOT = process.env.ORVU_REAL_DOCUMENTS_ROOT ?? "";
const DOCUMENTS = (process.env.ORVU_REAL_DOCUMENTS ?? "")
  .split("\n")
  .map((line) => line.trim())
  .filter(Boolean);

const MODES = ["source", "blocks", "visual"] as const;
/** TeX's clock, fixed for every build, since some documents print the time of day. */
const CLOCK = { SOURCE_DATE_EPOCH: "1767225600", FORCE_SOURCE_DATE: "1" };
/** What a build with latexmk and the test of one document may take, on a loaded machine. */
const BUILD_TIME = 240_000;

/**
 * Copies the document's folder, unpacking what Debian compressed, and leaves out the folder's
 * other documents, so that the copy has one main file. Answers the main file's name.
 */
function copyDocument(source: string, to: string): string {
  const main = basename(source).replace(/\.gz$/, "");
  const copy = (from: string, into: string) => {
    fs.mkdirSync(into, { recursive: true });
    for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
      const path = join(from, entry.name);
      if (entry.isDirectory()) copy(path, join(into, entry.name));
      else if (!entry.isFile()) continue;
      else if (entry.name.endsWith(".gz")) {
        fs.writeFileSync(join(into, entry.name.slice(0, -3)), gunzipSync(fs.readFileSync(path)));
      } else fs.copyFileSync(path, join(into, entry.name));
    }
  };
  copy(dirname(source), to);
  for (const file of listFiles(to)) {
    const isOtherDocument =
      file !== main &&
      file.endsWith(".tex") &&
      /^\s*\\documentclass/m.test(fs.readFileSync(join(to, file), "latin1"));
    if (isOtherDocument) fs.rmSync(join(to, file));
  }
  return main;
}

function listFiles(folder: string): string[] {
  return (fs.readdirSync(folder, { recursive: true, encoding: "utf8" }) as string[])
    .filter((path) => fs.statSync(join(folder, path)).isFile())
    .sort();
}

/** A digest of every file of a project but Orvu's own folder. */
function snapshot(folder: string): Map<string, string> {
  const files = listFiles(folder).filter((path) => !path.startsWith(".orvu"));
  const digest = (path: string) => createHash("sha256").update(fs.readFileSync(join(folder, path)));
  return new Map(files.map((path) => [path, digest(path).digest("hex")]));
}

/** Builds `main` in `folder` as its author would; answers the text of the PDF, or throws. */
function latexmk(folder: string, main: string): string {
  try {
    execFileSync("latexmk", ["-pdf", "-interaction=nonstopmode", "-halt-on-error", main], {
      cwd: folder,
      env: { ...process.env, ...CLOCK },
      stdio: "pipe",
      timeout: BUILD_TIME,
    });
  } catch (failure) {
    const output = (failure as { stdout?: Buffer }).stdout?.toString() ?? "";
    throw new Error(`latexmk can't build ${main} in ${folder}:\n${output.slice(-2000)}`, {
      cause: failure,
    });
  }
  return pdfText(join(folder, main.replace(/\.tex$/, ".pdf")));
}

function pdfText(pdf: string): string {
  return fs.existsSync(pdf) ? execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }) : "";
}

interface Scrolled {
  screens: number;
  /** The control words drawn on the screens, in lines and widgets, not as markup or source on purpose. */
  commands: string[];
}

/**
 * Scrolls the editor from its top a screen at a time to the end of its text. On each screen, once
 * what is drawn stands still, takes the control words it shows: a line under the cursor, and a
 * definition, show their source on purpose.
 */
function scrollToEnd(orvu: Orvu): Promise<Scrolled> {
  return orvu.browser.executeAsync((done: (scrolled: Scrolled) => void) => {
    const scroller = document.querySelector<HTMLElement>(".cm-editor .cm-scroller");
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const commands = new Set<string>();
    const definition =
      /^\s*\\(?:(?:re)?newcommand|providecommand|DeclareRobustCommand|[gex]?def|let)\b/;
    const drawn = () => {
      const view = scroller!.getBoundingClientRect();
      return [...document.querySelectorAll<HTMLElement>(".cm-editor .cm-content > *")]
        .filter((line) => {
          const box = line.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        })
        .filter((line) => !line.classList.contains("cm-activeLine"))
        .map((line) => {
          const text = line.cloneNode(true) as HTMLElement;
          for (const markup of text.querySelectorAll(".cm-blocks-markup")) markup.remove();
          return text.textContent ?? "";
        })
        .filter((text) => !definition.test(text));
    };
    const settledLines = async () => {
      let last = "";
      for (let same = 0, frames = 0; same < 3 && frames < 120; frames++) {
        await frame();
        const now = drawn().join("\n");
        same = now === last ? same + 1 : 0;
        last = now;
      }
      return last;
    };
    void (async () => {
      let screens = 0;
      let still = 0;
      // A new mode takes up the place of the last one a little later: start from the top once it has.
      for (let top = 0; scroller && top < 10; top = scroller.scrollTop === 0 ? top + 1 : 0) {
        scroller.scrollTop = 0;
        await frame();
      }
      // The end moves while widgets below take their height: stop once it has stood for a while.
      while (scroller && still < 10 && screens < 5000) {
        for (const word of (await settledLines()).match(/\\[a-zA-Z@]+/g) ?? []) commands.add(word);
        const before = scroller.scrollTop;
        scroller.scrollTop = before + scroller.clientHeight;
        await frame();
        await frame();
        screens++;
        const atEnd = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
        still = atEnd && scroller.scrollTop === before ? still + 1 : 0;
      }
      done({ screens, commands: [...commands] });
    })();
  });
}

/** The last line of the text, as the editor has it, once the editor shows its end. */
function lastLineShown(orvu: Orvu): Promise<boolean> {
  return orvu.browser.execute(() => {
    const scroller = document.querySelector<HTMLElement>(".cm-editor .cm-scroller");
    const lines = document.querySelectorAll(".cm-editor .cm-content > *");
    const last = lines[lines.length - 1];
    if (!scroller || !last) return false;
    const box = last.getBoundingClientRect();
    const view = scroller.getBoundingClientRect();
    return box.top < view.bottom && box.bottom > view.top;
  });
}

function archiveEntries(archive: string): string[] {
  return execFileSync("unzip", ["-Z1", archive], { encoding: "utf8" }).split("\n").filter(Boolean);
}

const DEFINITION =
  /\\(?:(?:re)?newcommand|providecommand|DeclareRobustCommand|[gex]?def)\*?\s*\{?\s*(\\[a-zA-Z@]+)/g;

/** The macros that the document's own files define, with their backslash. */
function definedMacros(folder: string): Set<string> {
  const sources = listFiles(folder).filter((path) => /\.(?:tex|sty|cls)$/.test(path));
  const texts = sources.map((path) => fs.readFileSync(join(folder, path), "latin1"));
  return new Set(texts.flatMap((text) => [...text.matchAll(DEFINITION)].map((found) => found[1])));
}

/** Where two texts part, line by line; null when they are the same. */
function firstDifference(got: string, wanted: string): string | null {
  if (got === wanted) return null;
  const [ours, theirs] = [got.split("\n"), wanted.split("\n")];
  const line = ours.findIndex((text, index) => text !== theirs[index]);
  const at = line === -1 ? ours.length : line;
  return `line ${at + 1} of ${theirs.length}: ${JSON.stringify(ours[at])} for ${JSON.stringify(theirs[at])}`;
}

/** Words as pdftotext gives them, with the layout's blank runs and page breaks evened out. */
function words(text: string): string {
  return text
    .replace(/\f/g, "\n")
    .replace(/[ \t]+/g, " ")
    .replace(/\n+/g, "\n")
    .trim();
}

describe.skipIf(DOCUMENTS.length === 0).concurrent("a document that nobody here wrote", () => {
  for (const line of DOCUMENTS) {
    const [pack, path] = line.split(/\s+/);
    test(
      `${pack} ${path}`,
      async ({ start, desktop }) => {
        const step = (what: string) => console.log(`${path}: ${what}`);
        const source = join(ROOT, pack, "usr/share/doc/texlive-doc", path);
        const reference = join(desktop.home.path, "reference");
        const project = join(desktop.home.path, "paper");
        const main = copyDocument(source, reference);
        copyDocument(source, project);
        const before = snapshot(project);
        const wanted = words(latexmk(reference, main));
        expect(wanted.length, "text in the PDF that latexmk built").toBeGreaterThan(0);

        const ownMacros = definedMacros(project);
        step("built by latexmk");
        const orvu = await start({ project, env: CLOCK });
        const opened = await orvu.waitForText(main, "h1").then(
          () => true,
          () => false,
        );
        expect(opened ? "" : await orvu.text(), "what shows in place of the main file").toBe("");
        const preview = join(project, ".orvu/build", main.replace(/\.tex$/, ".preview.pdf"));
        let stamp = 0;
        let built = "";
        await waitFor(
          "Orvu's build to give latexmk's text",
          () => {
            const changed = fs.existsSync(preview) ? fs.statSync(preview).mtimeMs : 0;
            if (changed !== stamp) [stamp, built] = [changed, words(pdfText(preview))];
            return built === wanted;
          },
          BUILD_TIME,
        ).catch(() => expect(firstDifference(built, wanted), "Orvu's PDF").toBeNull());

        step("built by Orvu");
        for (const mode of MODES) {
          const label = mode[0].toUpperCase() + mode.slice(1);
          await orvu.click(label);
          await waitFor(`${label} mode`, async () => {
            const control = await orvu.control(label);
            return (await control.getAttribute("aria-checked")) === "true";
          });
          await orvu.waitForText(main, "h1");
          await orvu.find(".cm-editor .cm-content");
          const { screens: steps, commands } = await scrollToEnd(orvu);
          step(`${mode} mode: ${steps} screens`);
          await waitFor(`the end of the text in ${mode} mode`, () => lastLineShown(orvu));
          // One of the document's own macros that the PDF doesn't print is its source showing.
          const debris = commands.filter(
            (command) => ownMacros.has(command) && !wanted.includes(command),
          );
          if (mode !== "source") expect(debris, `control words shown in ${mode} mode`).toEqual([]);
          expect(orvu.pageErrors(), `page errors in ${mode} mode after ${steps} screens`).toEqual(
            [],
          );
          expect(snapshot(project), `the files after ${mode} mode`).toEqual(before);
        }

        const archive = join(desktop.home.path, "package.zip");
        const arxiv = { flatten: false, includeBbl: true, stripComments: true };
        await orvu.call("submission_write", {
          project,
          root: main,
          options: arxiv,
          target: archive,
        });
        step("packaged");
        const alone = join(desktop.home.path, "alone");
        fs.mkdirSync(alone);
        execFileSync("unzip", ["-q", archive, "-d", alone]);
        expect(archiveEntries(archive)).toContain(main);
        const packaged = words(latexmk(alone, main));
        expect(firstDifference(packaged, wanted), "the package built alone").toBeNull();
        expect(snapshot(project)).toEqual(before);
      },
      BUILD_TIME * 3,
    );
  }
});
