import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { BuildScheduler } from "./scheduler";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

function schedulerWith(delay: number) {
  const begin = performance.now();
  const starts: number[] = [];
  const heard: string[] = [];
  const builds: { answer: (outcome: string) => void; fail: (error: string) => void }[] = [];
  const scheduler = new BuildScheduler<string>({
    delay: () => delay,
    run: () => new Promise((answer, fail) => builds.push({ answer, fail })),
    onStart: () => starts.push(performance.now() - begin),
    onResult: (outcome, isLatest) => heard.push(isLatest ? `${outcome}, latest` : outcome),
    onError: (error) => heard.push(`failed: ${error}`),
  });
  return { scheduler, starts, heard, builds };
}

const pass = (ms: number) => vi.advanceTimersByTimeAsync(ms);

test("the delay counts from the last start, and further edits don't move it", async () => {
  const { scheduler, starts, builds } = schedulerWith(2000);
  scheduler.schedule();
  builds[0].answer("first");
  for (let edit = 0; edit < 4; edit++) {
    await pass(450);
    scheduler.schedule();
  }
  await pass(5000);
  expect(starts).toEqual([0, 2000]);
});

test("an edit waits for the running build, but no longer than a second after its start", async () => {
  const { scheduler, starts, builds } = schedulerWith(0);
  scheduler.schedule();
  await pass(200);
  scheduler.schedule();
  await pass(100);
  builds[0].answer("quick");
  await pass(200);
  scheduler.schedule();
  await pass(5000);
  expect(starts).toEqual([0, 300, 1300]);
});

test("answers and failures of overtaken builds are dropped, and all after disposal", async () => {
  const { scheduler, heard, builds } = schedulerWith(0);
  for (let build = 0; build < 5; build++) scheduler.now();
  builds[2].answer("third");
  builds[0].answer("first");
  builds[3].fail("fourth");
  builds[4].answer("fifth");
  builds[1].answer("second");
  await pass(0);
  scheduler.now();
  scheduler.dispose();
  builds[5].answer("sixth");
  await pass(0);
  expect(heard).toEqual(["third", "fifth, latest"]);
});
