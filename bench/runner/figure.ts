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

/** The engine's collector, called before each sample so that none pays for garbage made before it. */
const collect = lazyCollector();

function lazyCollector(): () => void {
  let found: (() => void) | undefined;
  return () => {
    if (!found) {
      setFlagsFromString("--expose-gc");
      found = runInNewContext("gc") as () => void;
    }
    found();
  };
}

/**
 * The time of `times` runs of `work` on a collected heap. `warm` runs once, untimed, between the
 * collection and the clock: a full collection with no reader's objects alive throws away the
 * engine's shapes of them and with those its compiled code, which an editor that holds its last
 * reading never pays for.
 */
async function timed(work: () => unknown, times: number, warm: () => unknown): Promise<number> {
  collect();
  await warm();
  const start = performance.now();
  for (let left = times; left > 0; left--) await work();
  return performance.now() - start;
}

/** How one text's reading compares with that of a text `factor` times as long. */
export interface Growth {
  /** The median time of one read of the large text, in milliseconds. */
  large: number;
  /** How many times as long the large text's fastest read takes as the small text's. */
  growth: number;
}

/**
 * Times `factor` reads of the small text against one of the large, so that both samples last as
 * long and make as much garbage, in alternating order over several rounds after a warm-up. Each
 * sample starts on a collected heap; the fastest of each size is their cost without the machine's
 * other work. One read of the small text warms the engine before each sample.
 */
export async function growthTime(
  small: () => unknown,
  large: () => unknown,
  factor: number,
  rounds = 15,
): Promise<Growth> {
  await timed(small, factor, small);
  await timed(large, 1, small);
  const smalls: number[] = [];
  const larges: number[] = [];
  for (let round = 0; round < rounds; round++) {
    if (round % 2 === 0) smalls.push(await timed(small, factor, small));
    larges.push(await timed(large, 1, small));
    if (round % 2 === 1) smalls.push(await timed(small, factor, small));
  }
  const fastest = (samples: number[]) => Math.min(...samples);
  return { large: median(larges), growth: (factor * fastest(larges)) / fastest(smalls) };
}
