import { percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";

const ENTRIES = 3000;

function entry(index: number): string {
  return String.raw`@article{moon${index},
  author  = {Moon, Ada and Sun, Kai},
  title   = {Tides of the {N}orth {S}ea, part ${index}},
  journal = {Journal of Shelf Seas},
  year    = ${1900 + (index % 120)},
  volume  = ${index % 40},
  pages   = {${index}--${index + 12}},
  doi     = {10.5555/tides.${index}},
}
`;
}

const BIB = Array.from({ length: ENTRIES }, (_, index) => entry(index)).join("\n");

/** Typed into a card's title: 45 keys, so that the 95th percentile is not just the slowest key. */
const TYPED = " and the Baltic".repeat(3);

/** Runs in the page: from the click on the file to the frame that paints its first cards. */
async function openCards(): Promise<number> {
  const row = document.querySelector<HTMLElement>('[role=treeitem][title^="refs.bib"]')!;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const start = performance.now();
  row.click();
  while (!document.querySelector(".bib-card")) await frame();
  await frame();
  return performance.now() - start;
}

/** Runs in the page: from the top of the list, scrolled a frame at a time, to its last card. */
async function scrollToEnd(last: string): Promise<number> {
  const scroller = document.querySelector<HTMLElement>(".cm-bib-file .cm-scroller")!;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const start = performance.now();
  while (!document.querySelector(`.bib-card[aria-label^="${last}"]`)) {
    scroller.scrollTop = scroller.scrollHeight;
    await frame();
  }
  return performance.now() - start;
}

/** Runs in the page: the script time of each key typed into the open card's title. */
async function typeInCard(text: string): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 30));
    const start = performance.now();
    document.execCommand("insertText", false, character);
    // The card writes the entry at once; the list follows in the next microtasks.
    await Promise.resolve();
    await Promise.resolve();
    times.push(performance.now() - start);
  }
  return times;
}

export default async function* (): AsyncIterable<Figure> {
  yield* withOrvu(
    { project: { "main.tex": "\\documentclass{article}\n", "refs.bib": BIB } },
    async function* (orvu) {
      await orvu.changeSettings({ editorMode: "blocks" });
      await orvu.find('[role=treeitem][title^="refs.bib"]');
      const first = await orvu.browser.execute(openCards);
      yield {
        name: "A .bib file of 3,000 entries opens as cards",
        value: first,
        unit: "ms",
        target: 500,
      };
      await orvu.browser.execute(() =>
        document.querySelector<HTMLElement>('.bib-card [data-field="title"]')?.click(),
      );
      await orvu.find("textarea[data-field=title]:focus");
      const times = await orvu.browser.execute(typeInCard, TYPED);
      const name = "A key in a card of 3,000 entries (95th percentile)";
      yield { name, value: percentile(times, 0.95), unit: "ms", target: 16 };

      const last = `Tides of the North Sea, part ${ENTRIES - 1},`;
      const end = await orvu.browser.execute(scrollToEnd, last);
      yield { name: "… and scrolls to its last card", value: end, unit: "ms", target: 2000 };

      // With every card drawn, a keystroke that laid out the page would cost them all.
      await orvu.browser.execute(() =>
        [...document.querySelectorAll<HTMLElement>('.bib-card [data-field="title"]')]
          .at(-1)
          ?.click(),
      );
      await orvu.find("textarea[data-field=title]:focus");
      const late = await orvu.browser.execute(typeInCard, TYPED);
      const drawn = "… and a key in its last card, all drawn (95th percentile)";
      yield { name: drawn, value: percentile(late, 0.95), unit: "ms", target: 16 };
    },
  );
}
