import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";

/** One measurement. Less is always better. */
export interface Figure {
  name: string;
  value: number;
  unit: string;
  /** The most that is acceptable, in the same unit. */
  target: number;
  /** What to compare it with, such as the same work done by a bare tool. */
  yardstick?: string;
}

/** What a file named *.bench.ts exports by default. */
export type Benchmark = () => Iterable<Figure> | AsyncIterable<Figure>;

export function percentile(samples: number[], share: number): number {
  const sorted = samples.toSorted((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

export const median = (samples: number[]) => percentile(samples, 0.5);

/** The median time of `work` in milliseconds, after one run to warm up. */
export async function medianTime(work: () => unknown, runs = 9): Promise<number> {
  await work();
  const times: number[] = [];
  while (times.length < runs) {
    const start = performance.now();
    await work();
    times.push(performance.now() - start);
  }
  return median(times);
}

/** The young objects only, or the whole heap. */
type Collection = "minor" | "major";

/** The engine's collector, called so that no sample pays for garbage made before it. */
const collect = lazyCollector();

function lazyCollector(): (type: Collection) => void {
  let found: ((options: { type: Collection }) => void) | undefined;
  return (type) => {
    if (!found) {
      setFlagsFromString("--expose-gc");
      found = runInNewContext("gc") as (options: { type: Collection }) => void;
    }
    found({ type });
  };
}

/**
 * The time of `times` runs of `work` after a collection of the young objects, where most of the
 * garbage of the runs before lies. `warm` runs once, untimed, between the collection and the clock.
 */
async function timed(work: () => unknown, times: number, warm: () => unknown): Promise<number> {
  collect("minor");
  await warm();
  const start = performance.now();
  for (let left = times; left > 0; left--) await work();
  return performance.now() - start;
}

/**
 * Collects the whole heap, then reads as much as a round does, untimed. A round's samples thus find
 * no old garbage of the rounds or the readers before, whose marking would slow them down the longer
 * the bench has run. But a full collection finds all of the reader's objects dead and throws away
 * the engine's compiled code of it, as an editor that goes on reading never does: without these
 * reads, samples would run partly uncompiled until the compiler's thread caught up, for longer the
 * busier the machine, and one long read more of it than ten short ones.
 */
async function settle(small: () => unknown, large: () => unknown, factor: number): Promise<void> {
  collect("major");
  for (let left = factor; left > 0; left--) await small();
  await large();
}

/** How one text's reading compares with that of a text `factor` times as long. */
export interface Growth {
  /** The time of one read of the large text in milliseconds: the median of its fastest reads. */
  large: number;
  /** How many times as long the large text's read takes as the small text's, in the median round. */
  growth: number;
}

/**
 * This machine's cores run one and the same loop at full speed or at less than half of it, in
 * streaks of a tenth of a second to seconds, whatever the process itself does: the slow reads are
 * the neighbours' work, not the reader's. So a reader's time is the median of its fastest few reads,
 * which one lucky read cannot set and the slow streaks only do when they last all through.
 */
const FASTEST = 3;

/**
 * Times `factor` reads of the small text against one of the large, so that both samples last as
 * long and make as much garbage, in alternating order over several rounds, each after `settle`.
 * Each sample starts on a collected young generation, after one read of the small text, so that the
 * large one finds no scan of itself left by the read before.
 * The growth compares the two samples of each round, taken one right after the other and so at the
 * same speed of the machine; fastest against fastest would compare two moments of it instead.
 */
export async function growthTime(
  small: () => unknown,
  large: () => unknown,
  factor: number,
  rounds = 21,
): Promise<Growth> {
  const smalls: number[] = [];
  const larges: number[] = [];
  for (let round = 0; round < rounds; round++) {
    await settle(small, large, factor);
    if (round % 2 === 0) smalls.push(await timed(small, factor, small));
    larges.push(await timed(large, 1, small));
    if (round % 2 === 1) smalls.push(await timed(small, factor, small));
  }
  const growths = larges.map((time, round) => (factor * time) / smalls[round]);
  const fastest = larges.toSorted((a, b) => a - b).slice(0, FASTEST);
  return { large: median(fastest), growth: median(growths) };
}
