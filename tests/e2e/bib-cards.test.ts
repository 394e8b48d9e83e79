import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";

const MAIN = String.raw`\documentclass{article}
\begin{document}
Tides rise.
\nocite{*}
\bibliographystyle{plain}
\bibliography{refs}
\end{document}
`;
const REFS = String.raw`@string{nat = "Nature"}
% Kept for the second chapter.
@article{moon2020,
  author  = {Moon, Ada},
  title   = {Tides},
  journal = nat # " Letters",
  year    = 2020,
}

@book{open, title = {Half, publisher = {Sea Press}, year = 1999

@misc{sun, author = {Sun, Kai}, title = {Warm {W}aters}, howpublished = "Talk", year = 2019}
`;

/** The bibliography that real BibTeX makes of `bib`, white space collapsed. */
function bibtexOutput(bib: string): string {
  const folder = mkdtempSync(join(tmpdir(), "bibtex-"));
  try {
    writeFileSync(join(folder, "refs.bib"), bib);
    writeFileSync(join(folder, "main.aux"), "\\citation{*}\n\\bibdata{refs}\n\\bibstyle{plain}\n");
    try {
      execFileSync("bibtex", ["main"], { cwd: folder, stdio: "pipe" });
    } catch {
      // BibTeX exits non-zero over the broken entry, and still writes the rest.
    }
    return readFileSync(join(folder, "main.bbl"), "utf8").replace(/\s+/g, " ");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

async function openCards(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "blocks" });
  await (await orvu.find('[role=treeitem][title^="refs.bib"]')).click();
  await orvu.find(".bib-cards");
}

const card = (label: string) => `.bib-card[aria-label^="${label}"]`;

test("a .bib file is edited as cards, and BibTeX reads the rest as before", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": MAIN, "refs.bib": REFS } });
  await openCards(orvu);
  await orvu.waitForText("2 references");
  expect(await orvu.count(".bib-card")).toBe(5);

  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`bib-cards-${theme}-${width}`);
    }
  }
  await orvu.resize(1440, 900);

  await (await orvu.find(`${card("Tides,")} [data-field=title]`)).click();
  await orvu.find("textarea[data-field=title]:focus");
  await orvu.press("Ctrl+A");
  await orvu.type("Spring tides");
  await orvu.screenshot("bib-cards-form");
  await orvu.press("Escape");
  const edited = REFS.replace("{Tides}", "{Spring tides}");
  await expect.poll(() => orvu.read("refs.bib"), { timeout: 10_000 }).toBe(edited);
  expect(bibtexOutput(edited)).toBe(bibtexOutput(REFS).replace("Tides", "Spring tides"));

  await (await orvu.find(card("Entry with a syntax error"))).click();
  await orvu.find("textarea.source:focus");
  await orvu.press("Ctrl+A");
  await orvu.type("@book{open, title = {Half}, publisher = {Sea Press}, year = 1999}");
  await orvu.click("Edit fields");
  await orvu.click("Done");
  await expect
    .poll(() => orvu.read("refs.bib"), { timeout: 10_000 })
    .toContain(
      "@book{open,\n  title     = {Half},\n  publisher = {Sea Press},\n  year      = 1999,\n}",
    );
  expect(bibtexOutput(orvu.read("refs.bib"))).toContain("Half");
  await orvu.waitForText("3 references");
});

test("a new reference is keyed by its author and year, and an empty one leaves nothing", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN, "refs.bib": "" } });
  await openCards(orvu);
  await orvu.waitForText("No references yet");
  await orvu.click("New reference");
  await orvu.type("Müller, Hans");
  await orvu.press("Enter");
  await orvu.press("Enter");
  await orvu.press("Enter");
  await orvu.type("2021");
  await orvu.press("Enter");
  await expect
    .poll(() => orvu.read("refs.bib"), { timeout: 10_000 })
    .toBe("@article{muller2021,\n  author = {Müller, Hans},\n  year   = {2021},\n}\n");

  await orvu.click("New reference");
  await orvu.press("Escape");
  await orvu.waitForText("1 reference");
  await expect
    .poll(() => orvu.read("refs.bib"), { timeout: 10_000 })
    .toBe("@article{muller2021,\n  author = {Müller, Hans},\n  year   = {2021},\n}\n");
});

test("a field grows with its text as it is typed, and shrinks when it is cut back", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN, "refs.bib": REFS } });
  await openCards(orvu);
  await (await orvu.find(`${card("Tides,")} [data-field=title]`)).click();
  await orvu.find("textarea[data-field=title]:focus");
  const fits = () =>
    orvu.browser.execute(() => {
      const area = document.querySelector<HTMLTextAreaElement>("textarea[data-field=title]")!;
      return { height: area.offsetHeight, text: area.scrollHeight };
    });
  const { height: oneLine } = await fits();

  await orvu.type(" and the long, slow swell of the northern seas against the cliffs".repeat(3));
  const grown = await fits();
  expect(grown.height).toBeGreaterThan(oneLine * 2);
  // As tall as its text, give or take the border.
  expect(Math.abs(grown.height - grown.text)).toBeLessThanOrEqual(2);

  await orvu.press("Ctrl+A");
  await orvu.type("Tides");
  // One line again, whatever a pixel of rounding makes of it.
  expect(Math.abs((await fits()).height - oneLine)).toBeLessThanOrEqual(1);
});

test("a long .bib file draws the cards near the view, wherever it is scrolled", async ({
  start,
}) => {
  const entries = Array.from(
    { length: 400 },
    (_, index) =>
      `@misc{tide${index},\n  title = {Tide ${index}},\n  year  = ${1900 + index},\n}\n`,
  );
  const orvu = await start({ project: { "main.tex": MAIN, "refs.bib": entries.join("\n") } });
  await openCards(orvu);
  await orvu.waitForText("400 references");
  expect(await orvu.count(".bib-card")).toBeLessThan(100);

  /** Scrolls the list to a share of its length; answers whether a card fills the middle. */
  const scrollTo = (share: number) =>
    orvu.browser.execute(async (share: number) => {
      const scroller = document.querySelector<HTMLElement>(".cm-bib-file .cm-scroller")!;
      scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * share;
      for (let frame = 0; frame < 3; frame++) await new Promise(requestAnimationFrame);
      const view = scroller.getBoundingClientRect();
      const middle = view.top + view.height / 2;
      return [...document.querySelectorAll(".bib-card")].some((card) => {
        const { top, bottom } = card.getBoundingClientRect();
        return top < middle + 20 && bottom > middle - 20;
      });
    }, share);
  for (const share of [0.5, 1, 0.25, 0.75]) expect(await scrollTo(share)).toBe(true);
  expect(await orvu.count(".bib-card")).toBeLessThan(100);

  const focused = () =>
    orvu.browser.execute(() => document.activeElement?.getAttribute("aria-label") ?? "");
  await scrollTo(1);
  await (await orvu.find(card("Tide 399,"))).click();
  await orvu.find("textarea[data-field=title]:focus");
  await orvu.press("Escape");
  await expect.poll(focused).toMatch(/^Tide 399,/);
  await orvu.press("ArrowUp");
  await expect.poll(focused).toMatch(/^Tide 398,/);

  // The keys walk on past the cards drawn at first.
  await scrollTo(0);
  await orvu.browser.execute(
    (selector: string) => document.querySelector<HTMLElement>(selector)!.focus(),
    card("Tide 0,"),
  );
  for (let step = 0; step < 40; step++) await orvu.press("ArrowDown");
  await expect.poll(focused).toMatch(/^Tide 40,/);
});
