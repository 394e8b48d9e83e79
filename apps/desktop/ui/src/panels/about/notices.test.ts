import { describe, expect, it } from "vitest";
import { licenceName, loadNotices, passesFilter, readNotices } from "./notices";

const entry = (name: string, version: string, licence = "MIT") => ({
  name,
  version,
  licence,
  url: "https://example.org",
  texts: ["mit"],
});

describe("the notices file", () => {
  it("sorts libraries by name regardless of case and accents, then by version as numbers", () => {
    const notices = readNotices({
      programs: [entry("Pandoc", "3.6", "GPL-2.0-or-later")],
      interface: [entry("zlib", "1"), entry("katex", "0.10.0"), entry("Élan", "1")],
      core: [entry("katex", "0.9.0"), entry("curl", "8")],
      data: [],
      texts: { mit: "MIT License …" },
    });
    const listed = notices.tabs.libraries.map(({ name, version }) => `${name} ${version}`);
    expect(listed).toEqual(["curl 8", "Élan 1", "katex 0.9.0", "katex 0.10.0", "zlib 1"]);
    expect(notices.tabs.libraries[2].key).toBe("core:katex@0.9.0");
    expect(notices.texts.mit).toBe("MIT License …");
  });

  it.each([
    ["GPL-2.0-or-later", "GNU GPL 2.0 or later"],
    ["MIT AND GPL-2.0-or-later", "MIT, parts GNU GPL 2.0 or later"],
    ["MIT/Apache-2.0", "MIT OR Apache-2.0"],
    ["  BSD-3-Clause   OR  MIT ", "BSD-3-Clause OR MIT"],
  ])("shows %s as %s", (expression, shown) => {
    expect(licenceName(expression)).toBe(shown);
  });

  it("filters by every word, in name, licence and authors", () => {
    const both = { ...entry("mermaid", "13", "MIT AND GPL-2.0-or-later"), authors: "Knut" };
    expect(passesFilter(both, "gpl mit")).toBe(true);
    expect(passesFilter(entry("katex", "1"), "gpl mit")).toBe(false);
    expect(passesFilter(both, "knut")).toBe(true);
    expect(passesFilter(both, "  ")).toBe(true);
  });

  it("says why the list could not load", async () => {
    const missing = () => Promise.resolve(new Response("", { status: 404 }));
    await expect(loadNotices(missing)).rejects.toThrow("The licence list couldn't load (404).");
    const damaged = () => Promise.resolve(new Response(JSON.stringify({ programs: 3 })));
    await expect(loadNotices(damaged)).rejects.toThrow("The licence list is damaged.");
  });
});
