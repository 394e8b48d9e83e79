import { median, percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";

const QUERIES = ["how do I put two figures side by side", "undefined control sequence", "arrow"];

/** Runs in the page: the time from each key to the laid-out list and detail. */
async function typeInto(selector: string, queries: string[]): Promise<number[]> {
  const field = document.querySelector(selector) as HTMLInputElement;
  const times: number[] = [];
  for (const query of queries) {
    for (let length = 1; length <= query.length; length++) {
      await new Promise(requestAnimationFrame);
      const start = performance.now();
      field.value = query.slice(0, length);
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await Promise.resolve();
      document.body.getBoundingClientRect();
      times.push(performance.now() - start);
    }
  }
  return times;
}

export default () =>
  withOrvu({}, async function* (orvu): AsyncIterable<Figure> {
    const field = "[aria-label='Search the cheat sheet']";
    await orvu.find("button");
    await orvu.press("Ctrl+Shift+C");
    await orvu.find(field);
    const times = await orvu.browser.execute(typeInto, field, QUERIES);
    yield { name: "Cheat sheet, one key", value: median(times), unit: "ms", target: 16 };
    const name = "Cheat sheet, one key (90th percentile)";
    yield { name, value: percentile(times, 0.9), unit: "ms", target: 16 };
  });
