// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import type { TextChange } from "@/latex/tikz/edits";
import { read } from "@/latex/tikz/picture";
import { PendingEdits } from "../../pending-edits";
import { TikzCanvas, type CanvasBlock } from "./canvas";
import { followingNode, newNodePlace, statusText, stepItem } from "./canvas-model";
import { edgePath, Geometry, pointBox, roundTo } from "./geometry";

const picture = (lines: string[]) =>
  read(["\\begin{tikzpicture}", ...lines, "\\end{tikzpicture}"].join("\n"));

/** Marks as a picture with `scale` reports them: units of `scale` cm, corners around it. */
function marks(scale: number, extra: string[] = []): string[] {
  const unit = 28.45274 * scale;
  return [
    `ex:${unit},0`,
    `ey:0,${unit}`,
    "o:0,0",
    "sw:-10,-10",
    `ne:${unit * 2},${unit}`,
    ...extra,
  ];
}

describe("the canvas geometry", () => {
  it.each([1, 2])("lays units and view points onto each other at scale %d", (scale) => {
    const geometry = Geometry.of(marks(scale))!;
    const view = geometry.unitToView(1.5, -0.5);
    const back = geometry.viewToUnits(view);
    expect(back.x).toBeCloseTo(1.5);
    expect(back.y).toBeCloseTo(-0.5);
    // Up in units is down in the view, and a view distance turns into units by the scale.
    expect(geometry.unitToView(0, 1).y).toBeLessThan(geometry.unitToView(0, 0).y);
    const moved = geometry.deltaToUnits(1.3 * 28.45274 * scale, 0);
    expect(roundTo(moved.x, 0.5)).toBe(1.5);
    expect(roundTo(moved.x, 0.1)).toBe(1.3);
  });

  it("needs every one of the five marks", () => {
    expect(Geometry.of(marks(1).filter((mark) => !mark.startsWith("o:")))).toBeNull();
  });

  it("puts a node's box where its corners were reported, with a margin of 4", () => {
    const geometry = Geometry.of(marks(1, ["n:a:sw:-10,-10", "n:a:ne:10,10", "n:a:c:0,0"]))!;
    expect(geometry.boxOf("a")).toMatchObject({ left: 4, right: 24, centre: { x: 14 } });
    expect(geometry.boxOf("b")).toBeNull();
  });

  it("draws a grid of half units, but none over a very wide picture", () => {
    const grid = Geometry.of(marks(1))!.grid()!;
    expect(grid.x.filter((line) => line.major).map((line) => line.value)).toContain(1);
    expect(grid.x.some((line) => line.value === 0.5 && !line.major)).toBe(true);
    const wide = ["ex:1,0", "ey:0,1", "o:0,0", "sw:0,0", "ne:300,10"];
    expect(Geometry.of(wide)!.grid()).toBeNull();
  });

  it("cuts edges at the boxes and turns a corner for -|", () => {
    const a = { left: 0, top: 0, right: 10, bottom: 10, centre: { x: 5, y: 5 } };
    const b = pointBox({ x: 50, y: 45 });
    expect(edgePath(a, b, "--")).toBe("M 11.00 10.33 L 49.00 44.11");
    expect(edgePath(a, b, "-|")).toBe("M 11.00 5.00 L 50.00 5.00 L 50.00 44.00");
  });
});

describe("the canvas's choices", () => {
  const nodes = picture([
    "\\node (a) at (0,0) {A};",
    "\\node (b) at (0,-1) {B};",
    "\\node (c) at (1,1) {C};",
    "\\draw (a) -- (b);",
  ]);

  it("places a new node below the ones in its way, or right of the selected one", () => {
    expect(newNodePlace(nodes, null)).toEqual({ x: 0, y: -2 });
    expect(newNodePlace(nodes, nodes.nodes[2])).toEqual({ x: 3, y: 1 });
    expect(newNodePlace(picture([]), null)).toEqual({ x: 0, y: 0 });
  });

  it("steps through nodes, then edges, and off either end", () => {
    expect(stepItem(nodes, null, 1)).toBe("a");
    expect(stepItem(nodes, "c", 1)).toBe("e3.0");
    expect(stepItem(nodes, "e3.0", 1)).toBeNull();
    expect(stepItem(nodes, "a", -1)).toBeNull();
    expect(stepItem(nodes, null, -1)).toBe("e3.0");
  });

  it("walks a connection's end past its start, wrapping", () => {
    expect(followingNode(nodes, "b", "a")?.id).toBe("c");
    expect(followingNode(nodes, "c", "a")?.id).toBe("b");
    expect(followingNode(picture(["\\node (a) {A};", "\\node (b) {B};"]), "b", "a")).toBeNull();
  });

  it("says why a canvas is read only", () => {
    const loop = picture(["\\foreach \\x in {1,2} \\node at (\\x,0) {x};"]);
    expect(statusText(loop, false, null)).toBe(
      "The canvas is read only because line 2 uses \\foreach. The preview still updates as you edit the source.",
    );
    expect(statusText(nodes, false, null)).toBe("Waiting for the preview");
  });
});

describe("the canvas's text box", () => {
  it("writes a node's text typed into it, still focused, when the editor asks before a close", async () => {
    let source = ["\\begin{tikzpicture}", "\\node (a) at (0,0) {A};", "\\end{tikzpicture}"].join(
      "\n",
    );
    const pendingEdits = new PendingEdits();
    const block: CanvasBlock = {
      picture: () => read(source),
      apply(picture, changes: readonly TextChange[]) {
        if (picture.source !== source) return false;
        for (const { from, to, insert } of [...changes].sort((a, b) => b.from - a.from))
          source = source.slice(0, from) + insert + source.slice(to);
        return true;
      },
      close: vi.fn(),
      undo: vi.fn(),
      redo: vi.fn(),
      pendingEdits,
    };
    const area = document.createElement("div");
    const frame = document.createElement("div");
    area.append(frame);
    document.body.append(area);
    const canvas = new TikzCanvas("help");
    const nodeMarks = marks(1, ["n:a:sw:-10,-10", "n:a:ne:10,10", "n:a:c:0,0"]);
    canvas.mount(area, frame, nodeMarks, source, block);
    canvas.selected = "a";
    canvas.overlay.dispatchEvent(new KeyboardEvent("keydown", { code: "Enter", bubbles: true }));
    const box = await vi.waitUntil(
      () => frame.querySelector<HTMLInputElement>(".cm-tikz-text-box:focus"),
      10_000,
    );
    box.value = "Tide";
    box.dispatchEvent(new Event("input", { bubbles: true }));
    expect(source).toContain("{A}");

    await pendingEdits.flush();
    expect(source).toContain("\\node (a) at (0,0) {Tide};");
    // Still open as typed, should the close be called off; Enter writes nothing new.
    expect(box.isConnected && box.value).toBe("Tide");
    box.dispatchEvent(new KeyboardEvent("keydown", { code: "Enter", bubbles: true }));
    expect(frame.querySelector(".cm-tikz-text-box")).toBeNull();
    expect(source).toContain("{Tide}");
    area.remove();
  });
});
