import { describe, expect, it } from "vitest";
import { readingTime, readPage, savedDate } from "./page-reader";

describe("the saved-page reader", () => {
  it("takes the title and the source line, and keeps markup as text", () => {
    const page = readPage(
      [
        "# Tides",
        "",
        "Saved from <https://example.org/tides> on 2026-03-04.",
        "",
        "## Why",
        "The moon <img src=x onerror=alert(1)> pulls",
        "the sea.",
        "",
        "- one",
        "* two",
        "> a quote",
        "```",
        "# not a heading",
        "```",
        "\\# kept as a sign",
      ].join("\n"),
    );
    expect(page.title).toBe("Tides");
    expect(page.source).toEqual({ url: "https://example.org/tides", date: "2026-03-04" });
    expect(page.blocks).toEqual([
      { type: "heading", level: 3, text: "Why" },
      { type: "paragraph", text: "The moon <img src=x onerror=alert(1)> pulls the sea." },
      { type: "list", items: ["one", "two"] },
      { type: "quote", text: "a quote" },
      { type: "code", text: "# not a heading" },
      { type: "paragraph", text: "# kept as a sign" },
    ]);
  });

  it("reads a later level-1 heading as a section, and times the reading", () => {
    const page = readPage("Intro first.\n\n# Later\n");
    expect(page.title).toBeNull();
    expect(page.blocks[1]).toEqual({ type: "heading", level: 2, text: "Later" });
    expect(readingTime(100)).toBe("About a minute to read");
    expect(readingTime(1000)).toBe("About 4 minutes to read");
    expect(savedDate("2026-03-04")).toBe("March 4, 2026");
  });
});
