import { afterEach, expect, test, vi } from "vitest";

// pdf.js itself needs a web view; what is counted here is only which of its workers start.
vi.mock("pdfjs-dist", () => ({
  VerbosityLevel: { ERRORS: 0 },
  OPS: {},
  PDFWorker: { create: () => ({ destroy: () => undefined }) },
  getDocument: () => {
    const task = {
      destroy: () => Promise.resolve(),
      promise: Promise.resolve({ destroy: () => task.destroy() }),
    };
    return task;
  },
}));

class CountedWorker {
  static started = 0;
  constructor() {
    CountedWorker.started++;
  }
  terminate(): void {
    // Nothing runs.
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
  CountedWorker.started = 0;
});

/** How many pdf.js workers open `documents` documents one after another, each closed in turn. */
async function workersFor(documents: number): Promise<number> {
  vi.stubGlobal("Worker", CountedWorker);
  const { loadDocument } = await import("./renderer");
  for (let opened = 0; opened < documents; opened++) {
    const pdf = await loadDocument(new Uint8Array(1));
    await pdf.destroy();
  }
  return CountedWorker.started;
}

test.each([
  // A fresh worker starts along with every tenth document, to take over from the next.
  { where: "on the page", document: {}, workers: 3 },
  // The painting worker's owner hands the whole worker over, its pdf.js worker with it.
  { where: "in a worker", document: undefined, workers: 1 },
])(
  "$where, 25 documents in turn start $workers pdf.js worker(s)",
  async ({ document, workers }) => {
    vi.stubGlobal("document", document);
    expect(await workersFor(25)).toBe(workers);
  },
);
