import { describe, expect, it } from "vitest";
import type { CardEntry } from "@/bridge/research";
import { cardKind, cardTitle, fileLabel, metaLine, relativeTime, sizeLabel } from "./card-labels";
import { itemsOfText, samePage, webAddress } from "./web-address";

const card = (fields: Partial<CardEntry>): CardEntry => ({
  id: "c1",
  path: "c1.md",
  kind: "note",
  created: "2026-03-04T10:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
  ...fields,
});

describe("card labels", () => {
  it.each([
    [{ kind: "link", url: "https://example.org/a" }, "https://example.org/a", "Link"],
    [{ kind: "link" }, "Link", "Link"],
    [{ kind: "quote", quote: "To be" }, "To be", "Text snippet"],
    [{ kind: "quote", quote: "To be", site: "Hamlet" }, "To be", "Quote"],
    [{ kind: "note", note: "\n  first line\nsecond" }, "first line", "Note"],
    [{ kind: "file", file: "files/data.csv" }, "data.csv", "CSV file"],
    [{ kind: "file" }, "File", "File"],
    [{ kind: "pdf", title: "  A paper ", file: "files/x.pdf" }, "A paper", "PDF"],
  ] as const)("%j reads %s, %s", (fields, title, kind) => {
    expect(cardTitle(card(fields))).toBe(title);
    expect(cardKind(card(fields))).toBe(kind);
  });

  it.each([
    [999, "999 bytes"],
    [1, "1 byte"],
    [1500, "1.5 KB"],
    [150_000, "150 KB"],
    [1_000_000, "1 MB"],
    [99_950, "100 KB"],
  ])("%d bytes read %s", (bytes, text) => expect(sizeLabel(bytes)).toBe(text));

  it("labels files with their size", () => {
    expect(fileLabel(card({ kind: "pdf", file: "files/a.pdf", fileSize: 2500 }))).toBe(
      "PDF, 2.5 KB",
    );
    expect(fileLabel(card({ kind: "file", file: "files/photo.tif" }))).toBe("tif");
  });

  it("counts days by the calendar", () => {
    const now = new Date(2026, 2, 10, 9, 0);
    const at = (day: number, hour: number) => new Date(2026, 2, day, hour).toISOString();
    expect(relativeTime(at(9, 8), now)).toBe("yesterday"); // 25 hours before
    expect(relativeTime(at(9, 10), now)).toBe("yesterday"); // 23 hours before
    expect(relativeTime(at(10, 7), now)).toBe("2 hours ago");
    expect(relativeTime(new Date(now.getTime() - 30_000).toISOString(), now)).toBe("just now");
    expect(relativeTime(new Date(now.getTime() - 60_000).toISOString(), now)).toBe("a minute ago");
    expect(relativeTime(at(6, 9), now)).toBe("4 days ago");
    expect(relativeTime(at(1, 9), now)).toBe("Mar 1");
    expect(relativeTime(new Date(2025, 11, 24).toISOString(), now)).toBe("Dec 24, 2025");
    expect(relativeTime("", now)).toBe("");
  });

  it("puts the site before the time", () => {
    const now = new Date("2026-03-04T10:00:30Z");
    expect(metaLine(card({ kind: "link", url: "https://www.example.org/x" }), now)).toBe(
      "example.org · just now",
    );
    expect(metaLine(card({ kind: "note" }), now)).toBe("just now");
  });
});

describe("web addresses", () => {
  it.each([
    ["<https://example.org/a>", "https://example.org/a"],
    ["doi:10.1000/xyz123", "https://doi.org/10.1000/xyz123"],
    ["https://doi.org/10.1000/xyz123", "https://doi.org/10.1000/xyz123"],
    ["10.1000/xyz123", "https://doi.org/10.1000/xyz123"],
    ["arxiv:2101.01234v2", "https://arxiv.org/abs/2101.01234v2"],
    ["www.example.org/page", "https://www.example.org/page"],
    ["javascript:alert(1)", null],
    ["two words", null],
    ["www.", null],
    ["example.org", null],
  ])("%s gives %s", (text, address) => expect(webAddress(text)).toBe(address));

  it("compares pages without www, trailing slash or fragment", () => {
    expect(samePage("https://www.Example.org/a/#top", "http://example.org/a")).toBe(true);
    expect(samePage("https://example.org/a?x=1", "https://example.org/a?x=2")).toBe(false);
  });

  it("keeps one link a page, and a text with other lines as one snippet", () => {
    const lines = "https://example.org/a\r\nhttps://www.example.org/a/\nhttps://example.org/b";
    expect(itemsOfText(lines)).toEqual([
      { type: "link", url: "https://example.org/a" },
      { type: "link", url: "https://example.org/b" },
    ]);
    expect(itemsOfText(`${lines}\nand some words`)).toEqual([
      { type: "text", text: lines.replace(/\r\n/g, "\n") + "\nand some words" },
    ]);
    expect(itemsOfText("  \n ")).toEqual([]);
  });
});
