// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { PasteGuard } from "./board-keys";

const at = <T extends object>(timeStamp: number, fields: T) =>
  ({ timeStamp, target: null, ...fields }) as unknown;

describe("pasting on the board", () => {
  it("ignores the paste that releasing the middle button sends, and a second one at once", () => {
    const guard = new PasteGuard();
    guard.pointerUp(at(1000, { button: 1 }) as MouseEvent);
    expect(guard.accepts(at(1100, {}) as ClipboardEvent)).toBe(false);
    expect(guard.accepts(at(1500, {}) as ClipboardEvent)).toBe(true);
    expect(guard.accepts(at(1700, {}) as ClipboardEvent)).toBe(false);
    // A left release is an ordinary click.
    guard.pointerUp(at(3000, { button: 0 }) as MouseEvent);
    expect(guard.accepts(at(3010, {}) as ClipboardEvent)).toBe(true);
  });

  it("takes Ctrl+V outside text fields once, and leaves the system paste that follows", () => {
    const guard = new PasteGuard();
    const key = (time: number, target: EventTarget | null = null) =>
      ({
        timeStamp: time,
        key: "v",
        ctrlKey: true,
        metaKey: false,
        altKey: false,
        target,
      }) as unknown as KeyboardEvent;
    expect(guard.pastesByKey(key(1000))).toBe(true);
    expect(guard.accepts(at(1050, {}) as ClipboardEvent)).toBe(false);
    const field = document.createElement("textarea");
    expect(guard.pastesByKey(key(2000, field))).toBe(false);
  });
});
