import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { EXECUTABLE } from "./harness/paths";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const PANE = "section[aria-label=Preview]";

/** A hundred short pages; the fiftieth comes from a file of its own. */
const THESIS = {
  "main.tex": String.raw`\documentclass{article}
\newcount\sheet
\newcommand\sheets[1]{\sheet=0 \loop\advance\sheet1 Sheet \thepage.\newpage\ifnum\sheet<#1 \repeat}
\begin{document}
\sheets{49}
\input{parts/middle}
\newpage\sheets{50}
\end{document}
`,
  "parts/middle.tex": "The middle of the book.\n\nIts second paragraph.\n",
};

/** One line on a page, so that most of it is blank. */
const TIDES = "\\documentclass{article}\n\\begin{document}\nTides.\n\\end{document}\n";

const scrollTop = (orvu: Orvu) =>
  orvu.browser.execute(() => document.querySelector(".pdf-scroller")?.scrollTop ?? 0);

/** Waits until the match or source mark `selector` is visible and the pages have come to rest. */
async function scrolledTo(orvu: Orvu, selector: string): Promise<number> {
  const rests = async (marks: string) => {
    const top = () => document.querySelector(marks)?.getBoundingClientRect().top ?? -1;
    const before = top();
    for (let frame = 0; frame < 5; frame++) await new Promise(requestAnimationFrame);
    return top() === before && before > 0 && before < innerHeight;
  };
  await waitFor(`${selector} in view`, () => orvu.browser.execute(rests, selector));
  return scrollTop(orvu);
}

/** Counts, from now on, the frames in which the fiftieth page is blank, and marks what is shown. */
function watchForBlankPage() {
  document.body.dataset.blankFrames = "0";
  const check = () => {
    const { dataset } = document.body;
    const painting = document.querySelector(".pdf-page:nth-child(50) canvas");
    if (!painting) dataset.blankFrames = `${Number(dataset.blankFrames) + 1}`;
    requestAnimationFrame(check);
  };
  check();
  for (const canvas of document.querySelectorAll("canvas")) canvas.className = "earlier";
  for (const page of document.querySelectorAll<HTMLElement>(".pdf-page")) page.dataset.earlier = "";
  // Every change to a page but the fiftieth is drawn anew in the writer's frame for nothing.
  document.body.dataset.otherPagesChanged = "0";
  const fiftieth = document.querySelector(".pdf-page:nth-child(50)");
  new MutationObserver((records) => {
    const { dataset } = document.body;
    const others = records.filter(({ target }) => !fiftieth?.contains(target));
    dataset.otherPagesChanged = `${Number(dataset.otherPagesChanged) + others.length}`;
  }).observe(document.querySelector(".pdf-layer")!, { subtree: true, childList: true });
}

/**
 * A picture of the window and the place of a box of the page in it: what the writer sees, after
 * the page's colour, its painting and any blending have all been composed.
 */
async function pictureOf(orvu: Orvu, name: string, selector: string) {
  const box = await orvu.browser.execute((chosen) => {
    const { left, top, width, height } = document.querySelector(chosen)!.getBoundingClientRect();
    return { left, top, width, height, innerWidth, innerHeight };
  }, selector);
  const shot = await orvu.screenshot(name);
  const [width, height] = (await orvu.desktop.run("identify", "-format", "%w %h", shot))
    .split(" ")
    .map(Number);
  // The web view fills the window, below whatever the window manager adds on top.
  const x = Math.round(box.left + width - box.innerWidth);
  const y = Math.round(box.top + height - box.innerHeight);
  const area = `${Math.floor(box.width)}x${Math.floor(box.height)}+${x}+${y}`;
  return { shot, x, y, area };
}

/** The colour, in hex, a little inside the first page's top left corner, which is blank. */
async function blankOfPage(orvu: Orvu, name: string): Promise<string> {
  await orvu.find(".pdf-page canvas");
  const { shot, x, y } = await pictureOf(orvu, name, ".pdf-page");
  const format = `%[hex:p{${x + 24},${y + 24}}]`;
  const pixel = await orvu.desktop.run("convert", shot, "-format", format, "info:");
  return `#${pixel.trim().slice(0, 6).toLowerCase()}`;
}

async function doubleClick(orvu: Orvu, selector: string): Promise<void> {
  const box: DOMRect = await orvu.browser.execute(
    (mark) => document.querySelector(mark)?.getBoundingClientRect().toJSON(),
    selector,
  );
  const window = await orvu.desktop.bounds(await orvu.windowId());
  const [x, y] = [window.x + box.x + box.width / 2, window.y + box.y + box.height / 2];
  await orvu.desktop.xdotool("mousemove", Math.round(x), Math.round(y), "click", "--repeat", 2, 1);
}

test("the PDF follows the typing in place, and positions map both ways", async ({ start }) => {
  const orvu = await start({ project: THESIS });
  await orvu.waitForText("100 pages", PANE);
  await orvu.changeSettings({ editorMode: "source" });

  await orvu.click("Find in PDF");
  await orvu.type("second paragraph");
  await orvu.waitForText("1 of 1", PANE);
  await scrolledTo(orvu, ".pdf-match.current");
  await doubleClick(orvu, ".pdf-match.current");
  await orvu.waitForText("The middle of the book.", ".cm-content");

  await orvu.browser.execute(() => document.querySelector(".pdf-scroller")?.scrollTo(0, 0));
  await orvu.press("Ctrl+J");
  const top = await scrolledTo(orvu, ".pdf-page:nth-child(50) .pdf-sync");
  await orvu.find(".pdf-page:nth-child(50) canvas");
  await orvu.find(".pdf-page:nth-child(51) canvas");

  await orvu.browser.execute(watchForBlankPage);
  await orvu.press("End");
  await orvu.type(" A second paragraph it stays.");
  await orvu.waitForText("1 of 2", PANE);
  expect(await scrollTop(orvu)).toBe(top);
  expect(await orvu.count("body[data-blank-frames='0']")).toBe(1);
  expect(await orvu.count(".pdf-page:nth-child(50) .earlier"), "the edited page").toBe(0);
  expect(await orvu.count(".pdf-page:nth-child(51) .earlier"), "an unchanged page").toBe(1);
  const painted = await orvu.count(".pdf-page canvas");
  expect(await orvu.count(".pdf-page canvas.earlier"), "unchanged pages near it").toBe(painted - 1);
  expect(await orvu.count("body[data-other-pages-changed='0']"), "other pages' elements").toBe(1);
  // Pages of the same sizes change only their pictures, so that the rest isn't drawn anew.
  expect(await orvu.count(".pdf-page[data-earlier]"), "the pages' elements").toBe(100);

  // With the pages in focus, the chord of "Find" searches them rather than the editor.
  await orvu.browser.execute(() => document.querySelector<HTMLElement>(".pdf-scroller")?.focus());
  await orvu.press("Ctrl+F");
  const focused = () => orvu.browser.execute(() => document.activeElement?.ariaLabel ?? null);
  await waitFor("the PDF's search field", async () => (await focused()) === "Find in PDF");
});

test("a typo is explained over the last good PDF, which cleaning doesn't freeze", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: THESIS });
  await orvu.waitForText("100 pages", PANE);
  await orvu.changeSettings({ editorMode: "source" });
  const fromPalette = async (query: string) => {
    await orvu.runFromPalette(query);
  };

  await fromPalette("middle.tex");
  await orvu.waitForText("The middle of the book.", ".cm-content");
  await orvu.press("Ctrl+Home", "ArrowDown");
  await orvu.type("\\sectoin Middle");
  await orvu.press("Ctrl+Home");
  await orvu.press("Ctrl+S");
  await waitFor("the saved typo", () => orvu.read("parts/middle.tex").includes("Middle"));
  await waitFor("the build", async () => !(await orvu.text(PANE)).includes("Building..."));
  await orvu.click("1 error");
  await orvu.waitForText("parts/middle.tex:2", PANE);
  await orvu.waitForText("You probably meant \\section.", PANE);
  await orvu.waitForText("Last good build", PANE);
  await orvu.press("Enter");
  await orvu.find(".cm-editor.cm-focused");

  await orvu.press("Home", "Shift+End");
  await orvu.type("\\newpage One more.");
  await orvu.waitForText("101 pages", PANE);
  await fromPalette("Clean build files");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type("\\newpage And another.");
  await orvu.waitForText("102 pages", PANE);

  await orvu.click("Export and print");
  await orvu.click("Export PDF...");
  await desktop.pickPath("Export PDF", join(orvu.project, "handout"));
  await waitFor("the export", () => orvu.read("handout.pdf").startsWith("%PDF"));
});

test("each project's zoom outlasts a restart", async ({ start }) => {
  const first = await start({ project: THESIS });
  await first.click("Zoom");
  await first.click("150%");
  await first.press("Ctrl+=");
  await waitFor("the stored zoom", () =>
    first.browser.execute(() => Object.values(localStorage).includes("1.75")),
  );
  await first.quit();

  const second = await start({ project: first.project });
  await second.waitForText("175%", PANE);
});

/** A page is painted anew in the worker after a change of theme, late on a loaded machine. */
const PAINTED = { timeout: 30_000 };

// A desktop with a graphics card composites the window, and WebKit then blends no canvas there.
for (const [drawing, env] of [
  ["drawn in one layer", {}],
  ["composited", { WEBKIT_DISABLE_COMPOSITING_MODE: "0" }],
] as const) {
  test(`pages are white in the light theme and paper-coloured in the dark one, live and after a restart, ${drawing}`, async ({
    start,
  }) => {
    const first = await start({ project: { "main.tex": TIDES }, env });
    await first.setTheme("light");
    await expect.poll(() => blankOfPage(first, "pages-light"), PAINTED).toBe("#ffffff");
    await first.setTheme("dark");
    await expect.poll(() => blankOfPage(first, "pages-dark"), PAINTED).toBe("#efede7");
    await first.quit();

    // The stored theme is applied while the pages are opened and painted anew.
    const second = await start({ project: first.project, env });
    await second.find("[data-theme=dark]");
    await expect.poll(() => blankOfPage(second, "pages-dark-restarted"), PAINTED).toBe("#efede7");
    await second.setTheme("light");
    await expect.poll(() => blankOfPage(second, "pages-light-again"), PAINTED).toBe("#ffffff");
    await second.quit();

    const third = await start({ project: first.project, env });
    expect(await blankOfPage(third, "pages-light-restarted")).toBe("#ffffff");
  });
}

test("the system's dark theme gives the pages the paper's colour from the start", async ({
  start,
}) => {
  const env = { GTK_THEME: "Adwaita:dark" };
  const first = await start({ project: { "main.tex": TIDES }, env });
  await first.changeSettings({ theme: "system" });
  expect(
    await first.browser.execute(() => matchMedia("(prefers-color-scheme: dark)").matches),
  ).toBe(true);
  await expect.poll(() => blankOfPage(first, "pages-system-dark")).toBe("#efede7");
  await first.quit();

  const second = await start({ project: first.project, env });
  expect(await blankOfPage(second, "pages-system-dark-restarted")).toBe("#efede7");
});

test("the current match lets its word show through, composited too", async ({ start }) => {
  const orvu = await start({
    project: { "main.tex": TIDES },
    env: { WEBKIT_DISABLE_COMPOSITING_MODE: "0" },
  });
  await orvu.find(".pdf-page canvas");
  await orvu.click("Find in PDF");
  await orvu.type("Tides");
  await orvu.waitForText("1 of 1", PANE);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    const { shot, area } = await pictureOf(orvu, `current-match-${theme}`, ".pdf-match.current");
    const darkest = [
      "+repage",
      "-crop",
      area,
      "-colorspace",
      "gray",
      "-format",
      "%[fx:minima]",
      "info:",
    ];
    // The type is near black; the fill alone is a light grey of some 0.8.
    expect(Number(await orvu.desktop.run("convert", shot, ...darkest)), theme).toBeLessThan(0.5);
  }
});

test("a benchmark of a damaged PDF reports so in one line, and ends", async ({ desktop }) => {
  const folder = desktop.home.write({ "damaged.pdf": "%PDF-1.5" }, "files");
  const program = desktop.spawn(EXECUTABLE, ["--benchmark", join(folder, "damaged.pdf")]);
  expect(await program.exited).toBe(0);
  expect(program.output).toMatch(/^\{"error":".+"\}$/m);
});

test("the preamble and the end of the document mark nothing, and the last good build's badge covers no page", async ({
  start,
}) => {
  const title = "\\documentclass{article}\n\\title{Tides}\\author{A. Writer}\n\\begin{document}\n";
  const orvu = await start({
    project: { "main.tex": `${title}\\maketitle\nTides rise and fall.\n\\end{document}\n` },
  });
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.find(".pdf-page canvas");
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp");
  await orvu.find(".pdf-sync");
  await orvu.press("Ctrl+Home");
  await expect.poll(() => orvu.count(".pdf-sync")).toBe(0);
  // Nor does what follows the document's end, nor its line.
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp");
  await orvu.find(".pdf-sync");
  await orvu.press("ArrowDown");
  await expect.poll(() => orvu.count(".pdf-sync")).toBe(0);
  await orvu.press("End", "Enter");
  await orvu.type("% a note of mine");
  await expect.poll(() => orvu.count(".pdf-sync")).toBe(0);
  await orvu.press("Shift+Home", "Backspace", "Backspace");

  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "End");
  await orvu.type(" \\sectoin");
  await orvu.resize(720, 800);
  await orvu.waitForText("Last good build", PANE, 20_000);
  const overlaps = await orvu.browser.execute(() => {
    const badge = document.querySelector(".badge")!.getBoundingClientRect();
    return [...document.querySelectorAll(".pdf-page")].some((page) => {
      const box = page.getBoundingClientRect();
      return (
        box.top < badge.bottom &&
        badge.top < box.bottom &&
        box.left < badge.right &&
        badge.left < box.right
      );
    });
  });
  expect(overlaps).toBe(false);
});
