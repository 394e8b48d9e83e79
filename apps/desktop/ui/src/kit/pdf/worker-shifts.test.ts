import { expect, test } from "vitest";
import { WorkerShifts } from "./worker-shifts";

function shifts(perWorker: number) {
  const started: number[] = [];
  const stopped: number[] = [];
  const hooks = {
    start: () => started.push(started.length + 1),
    stop: (worker: number) => stopped.push(worker),
  };
  return { shifts: new WorkerShifts(perWorker, hooks), started, stopped };
}

test("a fresh worker starts with the last document of the one before, and takes the next", () => {
  const { shifts: pool, started, stopped } = shifts(2);
  const first = pool.open();
  first.close();
  const second = pool.open();
  expect([first.worker, second.worker, started]).toEqual([1, 1, [1, 2]]);

  const third = pool.open();
  expect([third.worker, started, stopped], "the old worker still shows a document").toEqual([
    2,
    [1, 2],
    [],
  ]);
  second.close();
  second.close();
  expect(stopped).toEqual([1]);
  expect(pool.open().worker).toBe(2);
  expect([started, stopped]).toEqual([[1, 2, 3], [1]]);
});

test("a replaced worker that has no documents left stops at once", () => {
  const { shifts: pool, stopped } = shifts(1);
  pool.open().close();
  expect(stopped).toEqual([]);
  const next = pool.open();
  expect([next.worker, stopped]).toEqual([2, [1]]);
});
