import { describe, expect, it } from "vitest";
import type { GraphLayout } from "./graph-layout";
import { nodeToward } from "./graph.svelte";

describe("arrows in the graph", () => {
  const at = (x: number, y: number) => ({ x, y, height: 52 });
  const layout = {
    nodes: new Map([
      ["m", at(0, 0)],
      ["near", at(200, 0)],
      ["friend", at(600, 40)],
      ["hint", at(-500, 0)],
      ["above", at(20, -300)],
    ]),
  } as unknown as GraphLayout;
  const edges = [
    { a: "friend", b: "m", weight: 2 },
    { a: "m", b: "hint", weight: 0.6 },
  ];

  it.each([
    // A linked node that way wins over a nearer one that isn't linked.
    ["right", { id: "friend", link: "connected" }],
    ["left", { id: "hint", link: "suggested" }],
    // Nothing linked lies above: the nearest node does.
    ["up", { id: "above", link: null }],
    // Ahead by more than a pixel counts, however far to the side.
    ["down", { id: "friend", link: "connected" }],
  ] as const)("goes %s", (direction, expected) => {
    expect(nodeToward(layout, edges, "m", direction)).toEqual(expected);
  });
});
