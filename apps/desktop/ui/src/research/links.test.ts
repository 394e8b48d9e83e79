import { describe, expect, it } from "vitest";
import { connected, connectionNote, disconnected, withConnectionNote } from "./links";
import { cardEntry } from "@test/cards";

const card = cardEntry;

describe("connections", () => {
  it("are kept by the first card, with a tidied note, and made once a pair", () => {
    const links = connected(card("a"), card("b"), "  tides \n and   moon ");
    expect(links).toEqual({ a: { connections: ["b"], connectionNotes: { b: "tides and moon" } } });
    expect(connected(card("a"), card("b", { connections: ["a"] }))).toEqual({});
  });

  it("go from both cards on disconnecting, notes and all", () => {
    const a = card("a", { connections: ["b", "c"], connectionNotes: { b: "why" } });
    const b = card("b", { connections: ["a"] });
    expect(disconnected(a, b)).toEqual({
      a: { connections: ["c"], connectionNotes: {} },
      b: { connections: [], connectionNotes: {} },
    });
  });

  it("keep their note on the card that holds them, whichever card is asked", () => {
    const a = card("a");
    const b = card("b", { connections: ["a"] });
    expect(withConnectionNote(a, b, "x".repeat(300)).b!.connectionNotes.a).toHaveLength(280);
    expect(
      connectionNote(a, card("b", { connections: ["a"], connectionNotes: { a: "why" } })),
    ).toBe("why");
    expect(withConnectionNote(card("a"), card("c"), "no such link")).toEqual({});
  });
});
