import { expect, test } from "vitest";
import { AutosaveTimer } from "./autosave-timer";
import { SerialQueue } from "./serial-queue";

function timerWithSlowSaves() {
  const ends: (() => void)[] = [];
  let running = 0;
  let overlapped = false;
  const timer = new AutosaveTimer({
    delay: 1500,
    enabled: () => true,
    queue: new SerialQueue(),
    save: () => {
      overlapped ||= running > 0;
      running++;
      // The first save fails.
      const fails = ends.length === 0;
      return new Promise<void>((resolve, reject) => {
        ends.push(() => {
          running--;
          if (fails) reject(new Error("disk full"));
          else resolve();
        });
      });
    },
  });
  return { timer, ends, overlapped: () => overlapped };
}

test("at most one save waits behind a running one, and a failing save is swallowed", async () => {
  const { timer, ends, overlapped } = timerWithSlowSaves();
  const running = timer.flush();
  await expect.poll(() => ends.length).toBe(1);
  const queued = timer.flush();
  expect(timer.flush()).toBe(queued);
  expect(queued).not.toBe(running);

  ends[0]();
  await expect(running).resolves.toBeUndefined();
  await expect.poll(() => ends.length).toBe(2);
  expect(timer.flush()).not.toBe(queued);
  ends[1]();
  await queued;
  expect(overlapped()).toBe(false);
});
