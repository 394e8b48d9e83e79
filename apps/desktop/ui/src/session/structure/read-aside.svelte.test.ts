// @vitest-environment jsdom
import { flushSync } from "svelte";
import { afterEach, expect, it, vi } from "vitest";
import { countWords, totalWords } from "@/latex/readers/word-count";
import { ReadAside } from "./read-aside.svelte";

const frames: FrameRequestCallback[] = [];
vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
afterEach(() => void frames.splice(0));

const TEXTS = ["One two.", "One two three.", "One two three four five.", "One."];

/** A reader aside whose answers come when the test gives them, or fail. */
type Answer = ReturnType<typeof countWords> | null;

function asideByHand() {
  const asked = new Map<string, { resolve(answer: Answer): void; reject(failure: Error): void }>();
  const aside = (text: string) =>
    new Promise<Answer>((resolve, reject) => asked.set(text, { resolve, reject }));
  return { aside, asked };
}

/** Lets the answers given so far be taken. */
const tasks = () => new Promise((resolve) => setTimeout(resolve, 0));

it("answers the last reading until the newest text's has come, and drops older answers", async () => {
  const { aside, asked } = asideByHand();
  const reader = new ReadAside(countWords, aside);
  let text = $state(TEXTS[0]!);
  let recomputed = 0;
  const words = $derived.by(() => {
    recomputed++;
    return totalWords(reader.get(text, "main.tex"));
  });
  const stop = $effect.root(() => {
    $effect(() => void words);
  });
  flushSync();
  // The first reading of a file is there at once.
  expect([words, asked.size]).toEqual([2, 0]);

  text = TEXTS[1]!;
  flushSync();
  text = TEXTS[2]!;
  flushSync();
  expect([words, [...asked.keys()]]).toEqual([2, [TEXTS[1], TEXTS[2]]]);

  asked.get(TEXTS[1]!)!.resolve(countWords(TEXTS[1]!));
  await tasks();
  flushSync();
  expect([words, recomputed]).toEqual([2, 3]);

  window.dispatchEvent(new KeyboardEvent("keydown", { key: "e" }));
  asked.get(TEXTS[2]!)!.resolve(countWords(TEXTS[2]!));
  await tasks();
  flushSync();
  expect(words).toBe(2);
  for (const frame of frames.splice(0)) frame(0);
  await tasks();
  await tasks();
  flushSync();
  expect(words).toBe(5);

  // A reading that fails aside is done here.
  text = TEXTS[3]!;
  flushSync();
  asked.get(TEXTS[3]!)!.reject(new Error("gone"));
  await tasks();
  flushSync();
  expect(words).toBe(1);
  stop();
});

it("reads at once where nothing reads aside", () => {
  const reader = new ReadAside(countWords, null);
  expect(TEXTS.map((text) => totalWords(reader.get(text, "main.tex")))).toEqual([2, 3, 5, 1]);
});
