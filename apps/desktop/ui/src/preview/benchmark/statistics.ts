export interface Statistics {
  count: number;
  median: number;
  p95: number;
  max: number;
  total: number;
}

/** With nearest-rank quantiles; all zero for no samples. */
export function statisticsOf(samples: readonly number[]): Statistics {
  const sorted = samples.toSorted((a, b) => a - b);
  const quantile = (q: number) => sorted[Math.max(Math.ceil(q * sorted.length), 1) - 1] ?? 0;
  return {
    count: sorted.length,
    median: quantile(0.5),
    p95: quantile(0.95),
    max: quantile(1),
    total: sorted.reduce((sum, sample) => sum + sample, 0),
  };
}

/** How many milliseconds `work` takes. */
export async function timed(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}
