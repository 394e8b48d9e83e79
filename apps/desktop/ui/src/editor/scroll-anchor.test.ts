// @vitest-environment jsdom
import { EditorState, type Transaction } from "@codemirror/state";
import type { EditorView, ViewUpdate } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jumpedTo } from "./flash";
import { ScrollKeeper, takeAnchor, type Anchor } from "./scroll-anchor";

const FRAME_TOP = 40;
const LINE_HEIGHT = 18;

/**
 * A main editor as laid out on screen, which jsdom doesn't do: the cursor's line stands at `y`
 * from the top of the text, and the scroller goes by whole pixels, as the web view's does.
 * Frames run by hand, with the editor's measures in the order they were asked for.
 */
function page(y: number) {
  const frames = new Map<number, FrameRequestCallback>();
  let asked = 0;
  const ask = (step: FrameRequestCallback) => frames.set(++asked, step) && asked;
  let now = 0;
  let scrollTop = 0;
  const scrollDOM = document.createElement("div");
  Object.defineProperty(scrollDOM, "scrollTop", {
    get: () => scrollTop,
    set: (value: number) => (scrollTop = Math.floor(value)),
  });
  scrollDOM.getBoundingClientRect = () => new DOMRect(0, FRAME_TOP, 800, 600);
  const dom = document.body.appendChild(document.createElement("div"));
  const main = {
    scrollDOM,
    dom,
    coordsAtPos: () => {
      const top = FRAME_TOP + y - scrollTop;
      return { top, bottom: top + LINE_HEIGHT, left: 0, right: 0 };
    },
    requestMeasure: <T>({ read, write }: { read: () => T; write: (value: T) => void }) => {
      ask(() => write(read()));
    },
    dispatch: () => {
      throw new Error("The keeper scrolled the editor although its anchor was drawn");
    },
  } as unknown as EditorView;
  vi.stubGlobal("requestAnimationFrame", ask);
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  vi.spyOn(performance, "now").mockImplementation(() => now);
  const update = { view: main, transactions: [], docChanged: false, heightChanged: true };

  return {
    main,
    keeper: new ScrollKeeper(main),
    /** Where the cursor's line stands on screen. */
    offset: () => y - scrollTop,
    /** Lays the text out anew with the line at `at`, as a switch of mode does, and scrolls. */
    switchTo(at: number, anchor: Anchor) {
      y = at;
      scrollDOM.scrollTop = y - anchor.offset;
    },
    /** Shows a frame at `time`: the frame's callbacks, then what they asked for in their turn. */
    frame(time: number) {
      now = time;
      const due = [...frames.values()];
      frames.clear();
      for (const step of due) step(time);
    },
    /** Heights above the line that grow by `by`, which the editor measures in the next frame. */
    grow(by: number, keeper: ScrollKeeper) {
      ask(() => {
        y += by;
        keeper.follow(update as unknown as ViewUpdate);
      });
    },
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe("the reader's place taken at each switch of mode", () => {
  // The line stands a fraction of a pixel apart in each mode, which the scroller rounds away.
  const heights = [2417.8, 1803.3, 2417.8, 1950.6];

  it("stays the first one through many switches, though the text stands a pixel off", () => {
    const { main, keeper, offset, switchTo, frame } = page(2417.8);
    main.scrollDOM.scrollTop = 2100;
    const first = offset();
    let time = 0;
    for (let round = 0; round < 12; round++) {
      const anchor = keeper.placeOf(takeAnchor(main, main, 7));
      switchTo(heights[round % heights.length], anchor);
      keeper.restore(anchor, { settle: true, scrolled: true });
      for (let step = 0; step < 80; step++) frame((time += 16));
      expect(Math.abs(offset() - first), `after switch ${round + 1}`).toBeLessThanOrEqual(1);
    }
  });

  it("is taken anew where the reader scrolled to with the wheel, which lets the place go", () => {
    const { main, keeper, offset, switchTo, frame } = page(2417.8);
    main.scrollDOM.scrollTop = 2100;
    const anchor = keeper.placeOf(takeAnchor(main, main, 7));
    switchTo(1803.3, anchor);
    keeper.restore(anchor, { settle: true, scrolled: true });
    frame(16);

    main.scrollDOM.dispatchEvent(new WheelEvent("wheel"));
    main.scrollDOM.scrollTop -= 120;
    frame(32);
    expect(Math.abs(offset() - anchor.offset - 120)).toBeLessThanOrEqual(1);
    const taken = takeAnchor(main, main, 7);
    expect(keeper.placeOf(taken)).toBe(taken);
  });
});

describe("the hold on the reader's place after a switch into a rich mode", () => {
  let view: ReturnType<typeof page>;
  let anchor: Anchor;
  beforeEach(() => {
    view = page(2400);
    view.main.scrollDOM.scrollTop = 2100;
    anchor = takeAnchor(view.main, view.main, 7);
  });

  it.each([
    // The rest of the text is drawn late on a loaded machine, and its heights measured after.
    { drawnAt: 4000, lastFrame: 4016, grownAt: 4032 },
    // A frame comes long after the last one and measures what was drawn in between.
    { drawnAt: 0, lastFrame: 100, grownAt: 2500 },
  ])(
    "keeps the line in place through heights that change at $grownAt ms",
    ({ drawnAt, lastFrame, grownAt }) => {
      const { keeper, frame, grow, offset } = view;
      let time = 0;
      keeper.restore(anchor, { settle: true, scrolled: true, drawing: () => time < drawnAt });
      while (time < lastFrame) frame((time += 16));
      grow(300, keeper);
      frame(grownAt);
      frame(grownAt + 16);
      expect(offset()).toBe(anchor.offset);
    },
  );

  it("lets go once the layout has been at rest for a while", () => {
    const { keeper, frame, grow, offset } = view;
    keeper.restore(anchor, { settle: true, scrolled: true });
    let time = 0;
    while (time < 2000) frame((time += 16));
    grow(300, keeper);
    frame(time + 16);
    frame(time + 32);
    expect(offset()).toBe(anchor.offset + 300);
  });

  const state = EditorState.create({ doc: "one line\nand another" });
  const jump = state.update({ selection: { anchor: 9 }, annotations: jumpedTo.of(true) });
  // Such as Visual mode putting the cursor beside the markup it hides.
  const adjusted = state.update({ selection: { anchor: 9 } });
  it.each([
    { what: "a jump in the main editor", transaction: jump, inMain: true, held: false },
    { what: "a jump in an included file's editor", transaction: jump, inMain: false, held: false },
    { what: "a cursor move of the mode's own", transaction: adjusted, inMain: true, held: true },
  ])("after $what, holds the line: $held", ({ transaction, inMain, held }) => {
    const { keeper, frame, grow, offset, main } = view;
    keeper.restore(anchor, { settle: true, scrolled: true });
    frame(16);
    const other = { dom: main.dom } as EditorView;
    const moved = { view: inMain ? main : other, transactions: [transaction as Transaction] };
    keeper.follow({ ...moved, docChanged: false, selectionSet: true } as unknown as ViewUpdate);
    grow(300, keeper);
    frame(32);
    frame(48);
    expect(offset()).toBe(held ? anchor.offset : anchor.offset + 300);
  });
});
