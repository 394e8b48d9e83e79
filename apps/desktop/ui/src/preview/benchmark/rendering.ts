import type { PdfViewer } from "../viewer/viewer";
import { statisticsOf, timed, type Statistics } from "./statistics";

export interface RenderingFigures {
  pages: number;
  scale: number;
  devicePixelRatio: number;
  firstPageMs: number;
  /** Painting one page. */
  render: Statistics;
  /** Laying the whole document out again. */
  swap: Statistics;
}

const SWAPS = 5;

export async function measureRendering(viewer: PdfViewer): Promise<RenderingFigures> {
  const { document, scale } = viewer;
  if (!document) throw new Error("Open a PDF before running the benchmark.");

  const renders: number[] = [];
  for (let index = 0; index < document.pageCount; index++) {
    const paint = async () => (await document.paint(index, scale * devicePixelRatio)).close();
    renders.push(await timed(paint));
    document.forget(index);
  }
  const swaps: number[] = [];
  while (swaps.length < SWAPS) swaps.push(await timed(() => viewer.layOut()));

  return {
    pages: renders.length,
    scale,
    devicePixelRatio,
    firstPageMs: renders[0],
    render: statisticsOf(renders),
    swap: statisticsOf(swaps),
  };
}
