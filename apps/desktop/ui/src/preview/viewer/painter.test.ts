import { afterEach, expect, test, vi } from "vitest";
import type { PageRequest } from "./page-protocol";

/**
 * A painting worker that opens every document and answers nothing else, as pdf.js leaves the
 * questions about a document that was destroyed while they were being worked out.
 */
class SilentWorker {
  static all: SilentWorker[] = [];
  onmessage: ((event: { data: unknown }) => void) | null = null;
  terminated = false;

  constructor() {
    SilentWorker.all.push(this);
  }

  postMessage(message: PageRequest): void {
    if (message.kind !== "open") return;
    const reply = { id: message.id, value: { sizes: [{ width: 595, height: 842 }] } };
    queueMicrotask(() => this.onmessage?.({ data: reply }));
  }

  terminate(): void {
    this.terminated = true;
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
  SilentWorker.all = [];
});

/** What `answer` has come to once the work queued so far has run. */
async function outcome(answer: Promise<unknown>): Promise<string> {
  let state = "waiting";
  answer.then(
    () => (state = "answered"),
    (failure: Error) => (state = failure.message),
  );
  await new Promise((resolve) => setTimeout(resolve, 0));
  return state;
}

async function twoDocuments() {
  vi.stubGlobal("Worker", SilentWorker);
  const { ViewedDocument } = await import("./viewed-document");
  const bytes = new Uint8Array(8);
  return Promise.all([ViewedDocument.open(bytes), ViewedDocument.open(bytes)]);
}

test("closing a document fails what still waits for an answer about it, and nothing else", async () => {
  const [earlier, later] = await twoDocuments();
  const questions = (document: typeof earlier) => ({
    comparison: document.inherits(0, document === earlier ? later : earlier),
    text: document.text(0),
    painting: document.paint(0, 2),
  });
  const aboutEarlier = questions(earlier);
  const aboutLater = questions(later);

  later.release();
  expect(await outcome(aboutLater.painting)).toBe("The PDF was closed.");
  // A closed document has no text to give.
  expect(await outcome(aboutLater.text)).toBe("answered");
  expect(await later.text(0)).toBeNull();
  // The other document's questions are still the worker's to answer.
  expect(await outcome(aboutEarlier.painting)).toBe("waiting");
  expect(await outcome(aboutEarlier.text)).toBe("waiting");
  expect(await outcome(aboutEarlier.comparison)).toBe("waiting");

  // A page that can't be compared is painted again.
  earlier.release();
  expect(await aboutEarlier.comparison).toBe(false);
  expect(await aboutLater.comparison).toBe(false);
});

test("a worker stopped after its last document leaves nothing waiting on it", async () => {
  vi.stubGlobal("Worker", SilentWorker);
  const { ViewedDocument } = await import("./viewed-document");
  const bytes = new Uint8Array(8);
  const paintings: Promise<unknown>[] = [];
  // Every tenth document hands over to a fresh worker, which stops the old one once it is idle.
  for (let opened = 0; opened < 11; opened++) {
    const document = await ViewedDocument.open(bytes);
    paintings.push(document.paint(0, 2));
    document.release();
  }
  expect(SilentWorker.all[0].terminated).toBe(true);
  const outcomes = await Promise.all(paintings.map(outcome));
  expect(new Set(outcomes)).toEqual(new Set(["The PDF was closed."]));
});
