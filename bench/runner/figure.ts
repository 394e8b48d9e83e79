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
