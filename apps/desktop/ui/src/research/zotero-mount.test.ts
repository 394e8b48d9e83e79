import { describe, expect, it } from "vitest";
import type { Group } from "@/bridge/research";
import { groupsKey } from "./zotero-mount.svelte";

const group = (changes: Partial<Group> = {}): Group => ({
  id: "g1",
  name: "Reading",
  cards: ["a", "b"],
  named: true,
  arranged: false,
  x: 10,
  y: 20,
  ...changes,
});

describe("what of the groups Zotero mirrors", () => {
  const before = groupsKey([group()]);

  it.each([
    ["moved and resized", false, group({ x: 400, y: 300, width: 500 })],
    ["arranged", false, group({ arranged: true })],
    ["members listed in another order", false, group({ cards: ["b", "a"] })],
    ["renamed", true, group({ name: "Sources" })],
    ["given another member", true, group({ cards: ["a", "b", "c"] })],
    ["made anew", true, group({ id: "g2" })],
    ["no longer named", true, group({ named: false })],
  ])("a group %s: changed %s", (_, differs, changed) => {
    expect(groupsKey([changed]) !== before).toBe(differs);
  });

  it("ignores the name of an unnamed group", () => {
    const unnamed = groupsKey([group({ named: false })]);
    expect(groupsKey([group({ named: false, name: "Group 2" })])).toBe(unnamed);
  });
});
