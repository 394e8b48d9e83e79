import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { connectInSettings, openWith, withZotero } from "./zotero-steps";

const MAIN = "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
const PROJECT = {
  "main.tex": MAIN,
  "research/engine-link0001.md":
    "---\nid: link0001\nkind: link\ntitle: Analytical Engine\nurl: https://example.org/engine\n" +
    "created: 2024-01-01T00:00:00Z\n---\n\nRead twice.\n",
};
const RESULTS = "[role=listbox][aria-label=Results]";

type Data = Record<string, unknown>;

test("the board's Zotero control links the space, in either window, and changes travel both ways", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, PROJECT);
    await connectInSettings(orvu, zotero);
    await orvu.press("Escape");

    await orvu.runFromPalette("Show research");
    await orvu.find('[aria-label="Research board"]');
    // Nothing is linked yet, so the palette has no sync to offer.
    await orvu.searchPalette("Sync research with Zotero");
    await orvu.waitForText("Nothing matches", RESULTS);
    await orvu.press("Escape");

    await orvu.click("Zotero sync");
    await orvu.waitForText("Keeps these cards in Orvu /", "[aria-label='Zotero sync']");
    await (await orvu.find("[role=switch][aria-label='Sync with Zotero']")).click();
    await orvu.waitForText("Synced just now", "header");
    const items = () =>
      Object.values(zotero.dump(zotero.userLibrary).items as Record<string, { data: Data }>).map(
        ({ data }) => data,
      );
    const link = JSON.parse(orvu.read("research/zotero.json")) as { collection: string };
    const engine = await waitFor("the card in Zotero", () =>
      items().find((data) => data.title === "Analytical Engine"),
    );
    expect(engine.collections).toContain(link.collection);
    await orvu.press("Escape");

    // A change made in Zotero comes onto the board when the palette's action syncs.
    zotero.editItem(zotero.userLibrary, String(engine.key), { title: "The Analytical Engine" });
    await orvu.searchPalette("Sync research with Zotero");
    await orvu.waitForText("Sync research with Zotero", RESULTS);
    await orvu.press("Enter");
    await orvu.waitForText("The Analytical Engine", '[aria-label="Research board"]');
    const file = readFileSync(join(orvu.project, "research/engine-link0001.md"), "utf8");
    expect(file).toContain("The Analytical Engine");

    // The research window keeps the space linked, syncs it itself and sends the user to Settings.
    await orvu.click("Open in its own window");
    await orvu.switchTo("research");
    await orvu.waitForText("The Analytical Engine", '[aria-label="Research board"]');
    zotero.editItem(zotero.userLibrary, String(engine.key), { title: "Engine, in the window" });
    await (await orvu.find("button[aria-label^='Zotero sync:']")).click();
    await orvu.click("Sync now");
    await orvu.waitForText("Engine, in the window", '[aria-label="Research board"]');
    await orvu.click("Zotero settings");
    await orvu.switchTo("main");
    await orvu.waitForText("Connected as ada.", ".panel");
    expect(zotero.keyLeaks()).toEqual([]);
  });
});

test("the Zotero popover opens beside its control, tells a refused key truthfully and tries it again, and the versions row says what it is", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, PROJECT);
    await connectInSettings(orvu, zotero);
    await orvu.press("Escape");
    // The project's own versions, which aren't set up, are no word on Zotero.
    await orvu.control("Versions");

    await orvu.runFromPalette("Show research");
    await orvu.find('[aria-label="Research board"]');
    await orvu.click("Zotero sync");
    const popover = "[role=dialog][aria-label='Zotero sync']";
    await (await orvu.find("[role=switch][aria-label='Sync with Zotero']")).click();
    await orvu.waitForText("Synced just now", popover);
    const lefts = await orvu.browser.execute(() => {
      const left = (selector: string) =>
        document.querySelector(selector)!.getBoundingClientRect().left;
      return {
        popover: left("[role=dialog][aria-label='Zotero sync']"),
        control: left("button[aria-label^='Zotero sync:']"),
        board: left("[aria-label='Research board']"),
      };
    });
    expect(lefts.popover).toBe(lefts.control);
    expect(lefts.popover).toBeGreaterThanOrEqual(lefts.board);
    // A resize closes the popover, so it is opened again for each picture.
    const openPopover = async () => {
      await (await orvu.find("button[aria-label^='Zotero sync:']")).click();
      await orvu.find(popover);
    };
    for (const theme of ["light", "dark"] as const) {
      await orvu.setTheme(theme);
      for (const width of [1440, 720]) {
        await orvu.resize(width, 900);
        if ((await orvu.count(popover)) === 0) await openPopover();
        await orvu.screenshot(`zotero-popover-${theme}-${width}`);
      }
    }
    await orvu.resize(1440, 900);
    if ((await orvu.count(popover)) === 0) await openPopover();

    // Refused once: the row doesn't call it synced, and Sync now tries again.
    zotero.fail({ method: "GET" }, 1, { kind: "status", status: 403 });
    await orvu.click("Sync now");
    await orvu.waitForText("Zotero didn't accept the API key.", popover);
    expect(await orvu.text(popover)).not.toContain("Synced just now");
    await orvu.screenshot("zotero-popover-refused");
    await orvu.click("Sync now");
    await orvu.waitForText("Synced just now", popover);
    expect(await orvu.text(popover)).not.toContain("didn't accept");
  });
});
