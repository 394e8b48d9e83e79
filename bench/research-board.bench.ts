import type { CardEntry } from "@/bridge/research";
import { estimatedHeight, moveCards, placeNewCards } from "@/research/geometry";
import { emptyLayout } from "@/research/layout";
import { topicGroups } from "@/research/topics/grouping";
import { buildModel } from "@/research/topics/model";
import { topicSource } from "@/research/topics/sources";
import { type Figure, medianTime, percentile } from "./runner/figure";
import { withOrvu } from "./runner/program";

const CARDS = 500;
const SUBJECTS = ["ocean heat", "sourdough bread", "violin bow", "glacier melt", "tax policy"];
const WORDS = "floats deep measure home starter technique rosin ice sheet budget vote".split(" ");

/** Cards on a few subjects with some words of their own, as a real board has them. */
function board(): CardEntry[] {
  return Array.from({ length: CARDS }, (_, index) => ({
    id: `card${String(index).padStart(4, "0")}`,
    path: `card${index}.md`,
    kind: "link",
    title: `${SUBJECTS[index % SUBJECTS.length]} ${WORDS[index % WORDS.length]} ${index}`,
    description: `Notes about ${SUBJECTS[(index * 7) % SUBJECTS.length]} and ${WORDS[(index * 3) % WORDS.length]}`,
    created: new Date(Date.UTC(2026, 0, 1, 0, 0, index)).toISOString(),
    topics: [],
    connections: [],
    connectionNotes: {},
    note: index % 3 === 0 ? "Read this again before the talk" : "",
  }));
}

/** The cards as the files of a project's research folder. */
function researchFiles(cards: CardEntry[]): Record<string, string> {
  const files: Record<string, string> = {
    "main.tex": "\\documentclass{article}\n\\begin{document}\nText.\n\\end{document}\n",
  };
  for (const card of cards) {
    files[`research/${card.id}-card.md`] =
      `---\nid: ${card.id}\nkind: note\ntitle: '${card.title}'\n` +
      `description: '${card.description}'\ncreated: ${card.created.replace(/\.\d+Z$/, "Z")}\n---\n\n${card.note}\n`;
  }
  return files;
}

/** Runs in the page: resolves with the time from the next Enter until `count` tiles are drawn. */
function timeOpening(count: number): void {
  const page = window as unknown as { opened: Promise<number> };
  page.opened = new Promise((resolve) => {
    addEventListener(
      "keydown",
      (event: KeyboardEvent) => {
        if (event.key !== "Enter") return;
        const start = performance.now();
        const poll = () => {
          if (document.querySelectorAll(".research [data-card]").length >= count) {
            resolve(performance.now() - start);
          } else requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      },
      { capture: true, once: true },
    );
  });
}

/** Runs in the page: the script time of each of `frames` pans by the wheel and card drags. */
async function panAndDrag(frames: number): Promise<{ pan: number[]; drag: number[] }> {
  const surface = document.querySelector<HTMLElement>('[aria-label="Research board"]')!;
  const tile = document.querySelector<HTMLElement>(".research [data-card]")!;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const settled = async () => {
    await Promise.resolve();
    await Promise.resolve();
  };
  const pan: number[] = [];
  for (let index = 0; index < frames; index++) {
    await frame();
    const start = performance.now();
    surface.dispatchEvent(
      new WheelEvent("wheel", { deltaX: 3, deltaY: 5, bubbles: true, cancelable: true }),
    );
    await settled();
    pan.push(performance.now() - start);
  }
  const box = tile.getBoundingClientRect();
  const at = (dx: number) => ({
    clientX: box.left + 20 + dx,
    clientY: box.top + 20 + dx / 2,
    button: 0,
    bubbles: true,
  });
  tile.dispatchEvent(new MouseEvent("mousedown", at(0)));
  const drag: number[] = [];
  for (let index = 1; index <= frames; index++) {
    await frame();
    const start = performance.now();
    surface.dispatchEvent(new MouseEvent("mousemove", at(index * 2)));
    await settled();
    drag.push(performance.now() - start);
  }
  surface.dispatchEvent(new MouseEvent("mouseup", at(frames * 2)));
  return { pan, drag };
}

/** Runs in the page: the time until the tidy proposals show, and the longest frame meanwhile. */
async function timeTidy(): Promise<{ answer: number; longestFrame: number }> {
  const button = Array.from(document.querySelectorAll("button")).find(
    (candidate) => candidate.textContent?.trim() === "Tidy by topic",
  )!;
  let longestFrame = 0;
  let last = performance.now();
  let done = false;
  const watch = (now: number) => {
    longestFrame = Math.max(longestFrame, now - last);
    last = now;
    if (!done) requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  const start = performance.now();
  button.click();
  await new Promise<void>((resolve) => {
    const poll = () => {
      const shown = Array.from(document.querySelectorAll("button")).some(
        (candidate) => candidate.textContent?.trim() === "Apply",
      );
      if (shown) resolve();
      else setTimeout(poll, 5);
    };
    poll();
  });
  const answer = performance.now() - start;
  // The frames that finish drawing the proposals count too: the board and the panel may take a
  // few dozen to draw every card.
  for (let frame = 0; frame < 30; frame++) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  done = true;
  return { answer, longestFrame };
}

async function* inTheWindow(cards: CardEntry[]): AsyncIterable<Figure> {
  yield* withOrvu({ project: researchFiles(cards) }, async function* (orvu) {
    await orvu.press("Ctrl+K");
    await orvu.type("Show research");
    await orvu.browser.execute(timeOpening, cards.length);
    await orvu.press("Enter");
    const opened = await orvu.browser.executeAsync(
      (done: (time: number) => void) =>
        void (window as unknown as { opened: Promise<number> }).opened.then(done),
    );
    yield {
      name: "Opening the research board with 500 cards",
      value: opened,
      unit: "ms",
      target: 1000,
    };
    const { pan, drag } = await orvu.browser.execute(panAndDrag, 60);
    yield {
      name: "Panning 500 cards, script a frame (95th percentile)",
      value: percentile(pan, 0.95),
      unit: "ms",
      target: 8,
    };
    yield {
      name: "Dragging a card among 500, script a frame (95th percentile)",
      value: percentile(drag, 0.95),
      unit: "ms",
      target: 8,
    };
    const tidy = await orvu.browser.execute(timeTidy);
    yield {
      name: "Tidy by topic in the window, 500 cards",
      value: tidy.answer,
      unit: "ms",
      target: 2000,
    };
    yield {
      name: "Longest frame while tidying 500 cards",
      value: tidy.longestFrame,
      unit: "ms",
      target: 100,
    };
  });
}

export default async function* (): AsyncIterable<Figure> {
  const cards = board();
  const byId = new Map(cards.map((card) => [card.id, card]));
  const heights = (id: string) => estimatedHeight(byId.get(id));
  const view = { x: 0, y: 0, width: 1440, height: 900 };
  yield {
    name: "placing 500 new research cards",
    value: await medianTime(() => placeNewCards(emptyLayout(), cards, view, heights), 5),
    unit: "ms",
    target: 1000,
  };
  yield {
    name: "Tidy by topic, 500 cards",
    value: await medianTime(
      () => topicGroups(buildModel(cards.map((c) => topicSource(c, null)))),
      3,
    ),
    unit: "ms",
    target: 2000,
  };
  const placed = placeNewCards(emptyLayout(), cards, view, heights);
  const selection = cards.slice(0, 40).map((card) => card.id);
  yield {
    name: "dropping 40 dragged cards on a board of 500",
    value: await medianTime(() => moveCards(placed, selection, 30, 20, heights), 51),
    unit: "ms",
    target: 8,
  };
  yield* inTheWindow(cards);
}
