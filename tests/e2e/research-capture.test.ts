import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { cardFiles, PNG, showResearch } from "./research-steps";

const MAIN = "\\documentclass{article}\n\\begin{document}\nText.\n\\end{document}\n";

function pdfText(orvu: Orvu): string {
  const pdf = join(orvu.project, ".orvu/build/main.preview.pdf");
  return existsSync(pdf) ? execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }) : "";
}

interface Place {
  x: number;
  y: number;
}

const places = (orvu: Orvu): Record<string, Place> =>
  (
    JSON.parse(readFileSync(join(orvu.project, "research/layout.json"), "utf8")) as {
      cards: Record<string, Place>;
    }
  ).cards;

test("the capture shortcut brings Orvu forward from another program, with Num Lock on", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await orvu.waitForText("Text.");
  desktop.spawn("xmessage", ["-name", "other", "Another program"]);
  const other = await desktop.window("other");
  await desktop.xdotool("windowactivate", "--sync", other);
  await desktop.setClipboard("Tides are slow waves of the sea");
  await desktop.xdotool("key", "Num_Lock");
  // The shortcut is taken once the main window has lost the focus.
  await waitFor("the capture dialog", async () => {
    await desktop.xdotool("key", "ctrl+shift+k");
    return (await orvu.text()).includes("Tides are slow waves of the sea");
  });
  // The window manager activates the window in its own time, which may follow the dialog.
  const main = String(Number(await orvu.windowId()));
  await expect.poll(() => desktop.xdotool("getactivewindow")).toContain(main);
  await orvu.click("Keep");
  await expect.poll(() => cardFiles(orvu).join("")).toContain("Tides are slow waves of the sea");
  expect(cardFiles(orvu).join("")).toContain("kind: quote");
});

test("a pasted link, a dropped PDF and a pasted picture become three cards that keep their places", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await showResearch(orvu);
  await orvu.waitForText("Nothing kept yet");

  // Nothing listens there, so the preview fails at once and no traffic leaves the machine.
  await desktop.setClipboard("http://127.0.0.1:9/tides");
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+V");
  await orvu.waitForText("1 thing kept");

  const folder = desktop.home.write({ "tides.pdf": "%PDF-1.4\n%%EOF\n" }, "downloads");
  await orvu.dropFiles([join(folder, "tides.pdf")], '[aria-label="Research board"]');
  await orvu.waitForText("2 things kept");

  const picture = desktop.home.write({}, "shots");
  writeFileSync(join(picture, "shot.png"), PNG);
  desktop.spawn("xclip", [
    "-quiet",
    "-selection",
    "clipboard",
    "-t",
    "image/png",
    join(picture, "shot.png"),
  ]);
  await waitFor("the picture on the clipboard", async () =>
    (await desktop.run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o")).includes(
      "image/png",
    ),
  );
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+V");
  await orvu.waitForText("3 things kept");
  await orvu.waitForText("Pasted image");

  await expect.poll(() => Object.keys(places(orvu)).length).toBe(3);
  await orvu.quit();
  const before = places(orvu);
  const spots = Object.values(before);
  expect(spots).toHaveLength(3);
  for (const [index, a] of spots.entries()) {
    for (const b of spots.slice(index + 1)) {
      expect(Math.abs(a.x - b.x) >= 224 || Math.abs(a.y - b.y) >= 100).toBe(true);
    }
  }

  const again = await start({ project: orvu.project });
  await showResearch(again);
  await again.waitForText("3 things kept");
  await again.quit();
  expect(places(again)).toEqual(before);
});

test("what is pasted or captured while the board shows the library goes into the library", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await showResearch(orvu);
  await orvu.click("Library");
  await orvu.waitForText("Nothing in the library yet");

  await desktop.setClipboard("Tides are slow waves of the sea");
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+V");
  await orvu.waitForText("1 thing kept");
  await orvu.runFromPalette("Add to research...");
  await orvu.waitForText("Keep in Orvu Library");
  await orvu.click("Leave out the text snippet");
  await orvu.fill("Note", "Moon and sun");
  await orvu.click("Keep");
  await orvu.waitForText("2 things kept");

  const library = await orvu.call<string>("research_library_path", {});
  const board = await orvu.call<{ cards: { quote?: string; note?: string }[] }>("research_load", {
    project: library,
  });
  expect(board.cards.map((card) => card.quote ?? card.note).sort()).toEqual([
    "Moon and sun",
    "Tides are slow waves of the sea",
  ]);
  expect(existsSync(join(orvu.project, "research")) ? cardFiles(orvu) : []).toEqual([]);
});

test("a note typed in the research window's card panel is saved when the board goes back at once", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa1111-note.md":
        "---\nid: aaaa1111\nkind: note\ncreated: 2026-01-01T10:00:00Z\n---\n\nHerons wait\n",
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("Herons wait");
  await orvu.click("Open in its own window");
  await orvu.switchTo("research");
  await orvu.clickOn('[data-card="aaaa1111"]');
  await orvu.fill("Note", "Herons wait by the water");
  await orvu.clickClosing("Put back in the main window");
  await orvu.switchTo("main");
  await orvu.waitForText("Herons wait by the water");
  expect(cardFiles(orvu).join("")).toContain("Herons wait by the water");
});

test("a page cited from the research window goes into the bibliography once, and the paper builds", async ({
  start,
}) => {
  const title = "50% of x^2 & more";
  const orvu = await start({
    project: {
      "main.tex":
        "\\documentclass{article}\n\\begin{document}\nWaves\n\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n",
      "refs.bib": "@misc{old,\n  title = {Kept as it was},\n}\n",
      "research/aaaa1111-page.md": `---\nid: aaaa1111\nkind: link\ntitle: '${title}'\nurl: http://127.0.0.1:9/waves\nsite: Tide Tables\nfetched: 2026-01-02T00:00:00Z\ncreated: 2026-01-01T10:00:00Z\n---\n\n`,
    },
  });
  await orvu.waitForText("1 page", "section[aria-label=Preview]");
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowUp", "End");
  await showResearch(orvu);
  await orvu.waitForText(title);
  await orvu.click("Open in its own window");
  await orvu.switchTo("research");
  await orvu.clickOn('[data-card="aaaa1111"]');
  await orvu.click("Cite in the paper");

  await orvu.switchTo("main");
  await waitFor("the citation", async () =>
    (await orvu.text(".cm-content")).includes("Waves\\cite{"),
  );
  // The bibliography is an open buffer, saved a moment later.
  await expect
    .poll(() => orvu.read("refs.bib"))
    .toContain("title = {{50\\% of x\\textasciicircum{}2 \\& more}}");
  const bib = orvu.read("refs.bib");
  const key = /@online\{([^,]+),/.exec(bib)![1]!;
  expect(await orvu.text(".cm-content")).toContain(`Waves\\cite{${key}}`);
  await expect.poll(() => cardFiles(orvu).join("")).toContain(`cited: ${key}`);
  // The title reaches the PDF as it reads (its circumflex as a modifier letter), so TeX ran none of it.
  await expect.poll(() => pdfText(orvu), { timeout: 60_000 }).toContain("50% of xˆ2 & more");

  await orvu.switchTo("research");
  await orvu.click("Cite in the paper");
  await orvu.switchTo("main");
  await waitFor("the second citation", async () =>
    (await orvu.text(".cm-content")).includes(`\\cite{${key}}\\cite{${key}}`),
  );
  expect(orvu.read("refs.bib")).toBe(bib);
});
