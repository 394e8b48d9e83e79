// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { PauseTurns } from "./source-texts.svelte";

const frames: FrameRequestCallback[] = [];
vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
beforeEach(() => void vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
afterEach(() => {
  frames.splice(0);
  vi.useRealTimers();
});

/** Lets the tasks queued so far run, and those that they queue in turn. */
const tasks = () => vi.runAllTimersAsync();

function pauses(names: string[], raised: string[]) {
  return names.map((name) => ({ raise: () => void raised.push(name) }));
}

it("raises what is due only after the key's frame, one task each, and drops what an edit restarted", async () => {
  const raised: string[] = [];
  const turns = new PauseTurns();
  const [outline, model, words] = pauses(["outline", "model", "words"], raised);
  let inTheSameTask: string[] = [];
  outline!.raise = () => {
    raised.push("outline");
    queueMicrotask(() => (inTheSameTask = [...raised]));
  };

  window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
  turns.add(outline!);
  turns.add(model!);
  turns.add(words!);
  turns.add(outline!);
  await tasks();
  expect(raised).toEqual([]);

  turns.drop(model!);
  for (const frame of frames.splice(0)) frame(0);
  await tasks();
  expect(inTheSameTask).toEqual(["outline"]);
  expect(raised).toEqual(["outline", "words"]);
});

it("raises at once, in the next task, when no key waits to be drawn", async () => {
  const raised: string[] = [];
  const turns = new PauseTurns();
  const [outline] = pauses(["outline"], raised);
  turns.add(outline!);
  expect(raised).toEqual([]);
  await tasks();
  expect(raised).toEqual(["outline"]);
});
