// @vitest-environment jsdom
import { expect, onTestFinished, test, vi } from "vitest";
import { deferred } from "@test/deferred";
import type { Size } from "../viewer/column";
import { painter } from "../viewer/painter";
import { Pane } from "./pane.svelte";

// jsdom has no workers: the pane is given documents that only have their pages' sizes.
vi.mock("../viewer/painter", () => ({ painter: { ask: vi.fn(), tell: vi.fn() } }));

type Opened = { sizes: Size[] };

/** How the painter answers the next opening. */
function opens(answer: () => Promise<Opened>): void {
  vi.mocked(painter.ask).mockImplementationOnce(
    () => Object.assign(answer(), { id: Math.random() }) as never,
  );
}

// jsdom has neither; the viewer only follows its own size and the colour scheme with them.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};
window.matchMedia ??= () =>
  ({ matches: false, addEventListener() {} }) as unknown as MediaQueryList;

function document(pages: number): Opened {
  return { sizes: Array.from({ length: pages }, () => ({ width: 612, height: 792 })) };
}

function openedPane() {
  const pane = new Pane(window.document.createElement("div"), "/project", undefined);
  onTestFinished(() => pane.destroy());
  return pane;
}

test.each([
  ["can't be read", "reject", null],
  ["is read", "resolve", "Invalid PDF structure."],
] as const)(
  "an older PDF that %s after a newer one answered leaves the newer one's answer",
  async (_, older, error) => {
    const slow = deferred<Opened>();
    opens(() => slow.promise);
    opens(async () => (error === null ? document(2) : Promise.reject(new Error(error))));
    const pane = openedPane();
    const first = pane.open(new Uint8Array([1]));
    await pane.open(new Uint8Array([2]));
    const newer = { pageCount: pane.pageCount, error: pane.error };
    expect(newer).toEqual(error === null ? { pageCount: 2, error: null } : { pageCount: 0, error });

    if (older === "reject") slow.reject(new Error("Invalid PDF structure."));
    else slow.resolve(document(1));
    await first;
    expect({ pageCount: pane.pageCount, error: pane.error }).toEqual(newer);
  },
);

test("a PDF still being laid out when a newer one can't be read counts its pages, under that error", async () => {
  opens(async () => document(3));
  opens(() => Promise.reject(new Error("Invalid PDF structure.")));
  const pane = openedPane();
  // Laying out a long document's first pages takes a while in a window; jsdom has no size for it.
  const laying = deferred<void>();
  vi.spyOn(pane.viewer, "layOut").mockReturnValueOnce(laying.promise);
  const first = pane.open(new Uint8Array([1]));
  await vi.waitFor(() => expect(pane.viewer.pageCount).toBe(3), 10_000);
  await pane.open(new Uint8Array([2]));

  laying.resolve();
  await first;
  // The viewer keeps the pages it has when a PDF can't be read.
  expect({ pageCount: pane.pageCount, error: pane.error }).toEqual({
    pageCount: 3,
    error: "Invalid PDF structure.",
  });
});
