import { describe, expect, it } from "vitest";
import { clipboardItems, transferItems } from "./capture-items";

describe("what the clipboard holds", () => {
  it("takes files before text, and text before an image", () => {
    const file = { path: "/home/a/paper.pdf", name: "paper.pdf", size: 10 };
    expect(clipboardItems({ files: [file], text: null, image: null })).toEqual([
      { type: "path", ...file },
    ]);
    expect(clipboardItems({ files: [], text: "https://a.org\nwww.b.org", image: null })).toEqual([
      { type: "link", url: "https://a.org" },
      { type: "link", url: "https://www.b.org" },
    ]);
    expect(clipboardItems({ files: [], text: null, image: [640, 480] })).toEqual([
      { type: "image", name: "Pasted image.png", width: 640, height: 480, size: 0 },
    ]);
    expect(clipboardItems({ files: [], text: null, image: null })).toEqual([]);
  });
});

describe("what a drop carries", () => {
  const dropped = (data: Record<string, string>) =>
    transferItems({ files: [] as unknown as FileList, getData: (type) => data[type] ?? "" });

  it("takes the links of a URI list, without its comments", () => {
    expect(
      dropped({ "text/uri-list": "# from a browser\nhttps://a.org/x\n", "text/plain": "A" }),
    ).toEqual([{ type: "link", url: "https://a.org/x" }]);
  });

  it("falls back to the text when the list holds something that is no web address", () => {
    expect(dropped({ "text/uri-list": "file:///tmp/x", "text/plain": "Some words" })).toEqual([
      { type: "text", text: "Some words" },
    ]);
  });
});
