// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { expect, it, vi } from "vitest";
import { figureDrop } from "./figure-drop";

it("hands over the dropped images with the end of their line, and never pastes a file", () => {
  const drop = vi.fn();
  const view = new EditorView({ doc: "one\ntwo", extensions: figureDrop({ drop }) });
  // jsdom lays nothing out.
  vi.spyOn(view, "posAtCoords").mockReturnValue(1);
  const drag = (type: string, files: File[]) => {
    const dataTransfer = { types: ["Files"], files, dropEffect: "none" };
    const event = Object.assign(new MouseEvent(type, { cancelable: true }), { dataTransfer });
    view.contentDOM.dispatchEvent(event);
    return event;
  };
  const [image, notes] = ["plot.PNG", "notes.txt"].map((name) => new File(["x"], name));

  expect(drag("dragover", []).dataTransfer.dropEffect).toBe("copy");
  expect(drag("drop", [notes]).defaultPrevented).toBe(true);
  drag("drop", [notes, image]);
  expect(drop.mock.calls).toEqual([[[image], 3, view]]);
  view.destroy();
});
