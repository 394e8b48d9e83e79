import { benchmarkService } from "@/bridge/benchmark";
import { failureText } from "@/bridge/failure";
import { PdfViewer } from "../viewer/viewer";
import { measureRendering } from "./rendering";
import { statisticsOf, timed } from "./statistics";

const QUERY = "sit";
const SETTLING_FRAMES = 30;
const SCROLL_MS = 8000;
const LONGEST_SCROLL = 32_000;
const SLOW_FRAME_MS = 1000 / 30;

/** Measures the viewer on the PDF given at start and reports to the core, which then exits. */
export async function runBenchmark(container: HTMLElement, onStage: (stage: string) => void) {
  const report = await measure(container, onStage).catch((error: unknown) => ({
    error: failureText(error),
  }));
  await benchmarkService.report(JSON.stringify(report));
}

async function measure(container: HTMLElement, onStage: (stage: string) => void) {
  const search = { query: QUERY, matches: 0, doneMs: null as number | null };
  let searchStart = 0;
  const viewer = new PdfViewer(container, {
    onSearch({ total, done }) {
      search.matches = total;
      if (done) search.doneMs ??= performance.now() - searchStart;
    },
  });

  const bytes = await benchmarkService.pdf();
  const openMs = await timed(() => viewer.open(bytes));
  await restAtTop(container);

  onStage("Rendering every page");
  const rendering = await measureRendering(viewer);

  onStage("Scrolling");
  await restAtTop(container);
  const scroll = await measureScroll(container);

  onStage("Scrolling while searching");
  await restAtTop(container);
  searchStart = performance.now();
  viewer.search.begin(QUERY);
  const searchScroll = await measureScroll(container);

  const window = { width: innerWidth, height: innerHeight };
  const { userAgent } = navigator;
  return { openMs, ...rendering, scroll, searchScroll, search, window, userAgent };
}

async function measureScroll(container: HTMLElement) {
  const distance = Math.min(container.scrollHeight - container.clientHeight, LONGEST_SCROLL);
  const frames: number[] = [];
  const start = await nextFrame();
  for (let last = start; last - start < SCROLL_MS;) {
    const now = await nextFrame();
    container.scrollTop = distance * Math.min((now - start) / SCROLL_MS, 1);
    frames.push(now - last);
    last = now;
  }
  return {
    ...statisticsOf(frames),
    slowFrames: frames.filter((frame) => frame > SLOW_FRAME_MS).length,
    pixelsPerSecond: distance / (SCROLL_MS / 1000),
  };
}

async function restAtTop(container: HTMLElement): Promise<void> {
  container.scrollTop = 0;
  for (let frame = 0; frame < SETTLING_FRAMES; frame++) await nextFrame();
}

function nextFrame(): Promise<number> {
  return new Promise(requestAnimationFrame);
}
