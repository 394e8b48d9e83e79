import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { start as startSite } from "../stand-ins/web-site";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { cardFiles } from "./research-steps";
import { connectInSettings, openWith, withZotero, type Zotero } from "./zotero-steps";

const MAIN =
  "\\documentclass{article}\n\\begin{document}\nWaves\n\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n";
const PAGE =
  "<html><head><title>Tide tables of the North Sea</title>" +
  "<meta name=description content='How high the water goes, hour by hour.'></head>" +
  "<body><p>Tides are slow waves of the sea.</p></body></html>";
const BOARD = '[aria-label="Research board"]';
const POPOVER = "[role=dialog][aria-label='Zotero sync']";
const HEADER = "header";

type Data = Record<string, unknown>;

function items(zotero: Zotero): Data[] {
  const all = zotero.dump(zotero.userLibrary).items as Record<string, { data: Data }>;
  return Object.values(all).map(({ data }) => data);
}

async function syncNow(orvu: Orvu): Promise<void> {
  if ((await orvu.count(POPOVER)) === 0) {
    await (await orvu.find("button[aria-label^='Zotero sync']")).click();
    await orvu.find(POPOVER);
  }
  await orvu.click("Sync now");
}

test("a captured page is linked, edited on both sides, survives a failed sync, is cited, removed and brought back, all in the window", async ({
  desktop,
  start,
}) => {
  const site = await startSite();
  site.serve("/tides", { headers: { "Content-Type": "text/html" }, body: PAGE });
  try {
    await withZotero(desktop, async (zotero) => {
      const orvu = await openWith(start, zotero, { "main.tex": MAIN, "refs.bib": "" });
      await connectInSettings(orvu, zotero);
      await orvu.press("Escape");
      await orvu.changeSettings({ editorMode: "source" });
      await (await orvu.find(".cm-content")).click();
      await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowUp", "End");

      await orvu.runFromPalette("Show research");
      await desktop.setClipboard(`${site.http}/tides`);
      await orvu.runFromPalette("Add to research...");
      await orvu.click("Keep");
      await orvu.waitForText("Tide tables of the North Sea", BOARD);
      await orvu.clickOn("[data-card]");
      await orvu.find('[aria-label="Card: Tide tables of the North Sea"]');

      // While the first sync is held, the header and the popover say so.
      await (await orvu.find("button[aria-label^='Zotero sync']")).click();
      zotero.hold({ method: "GET" }, 3);
      await (await orvu.find("[role=switch][aria-label='Sync with Zotero']")).click();
      await zotero.waitForHeld();
      await orvu.waitForText("Syncing", HEADER);
      await orvu.waitForText("Syncing with Zotero...", POPOVER);
      zotero.release();
      await orvu.waitForText("Synced just now", HEADER);
      const item = await waitFor("the card in Zotero", () =>
        items(zotero).find((data) => data.title === "Tide tables of the North Sea"),
      );

      // A failed sync says why once, with Sync now and a new collection as ways out.
      zotero.fail({ method: "GET" }, 1, { kind: "status", status: 500 });
      await syncNow(orvu);
      await orvu.waitForText("Sync failed", HEADER);
      const said = await orvu.text(POPOVER);
      expect(said.match(/Zotero answered in a way Orvu didn't expect/g)).toHaveLength(1);
      expect(said).toContain("Create it again");

      // The title changed in Zotero, the note here: both stay. A note then written in Zotero
      // shows in the open card's panel.
      await orvu.press("Escape");
      zotero.editItem(zotero.userLibrary, String(item.key), {
        title: "Tides, edited in Zotero",
        tags: [{ tag: "oceans" }],
      });
      await orvu.fill("Your note", "Typed in Orvu.");
      await orvu.waitForText("Saved", '[aria-label^="Card:"]');
      await syncNow(orvu);
      await orvu.waitForText("Tides, edited in Zotero", BOARD);
      const note = await waitFor("the note in Zotero", () =>
        items(zotero).find((data) => data.parentItem === item.key),
      );
      expect(note.note).toContain("Typed in Orvu.");
      expect(cardFiles(orvu).join("")).toContain("title: Tides, edited in Zotero");
      await orvu.find('[aria-label^="Card:"] [aria-label="Remove the topic oceans"]');
      zotero.editItem(zotero.userLibrary, String(note.key), { note: "<p>Written in Zotero.</p>" });
      await syncNow(orvu);
      const field = await orvu.find('[aria-label^="Card:"] textarea');
      await expect.poll(() => field.getValue()).toBe("Written in Zotero.");
      await orvu.press("Escape");

      // Cited from its panel into the paper, at the cursor.
      await orvu.click("Cite in the paper");
      await waitFor("the citation", async () =>
        (await orvu.text(".cm-content")).includes("Waves\\cite{"),
      );
      await expect.poll(() => orvu.read("refs.bib")).toContain("Tides, edited in Zotero");

      // Removed on the board: the sync puts the item in Zotero's trash.
      await orvu.runFromPalette("Show research");
      await orvu.clickOn("[data-card]");
      await orvu.press("Delete");
      await orvu.waitForText("Nothing kept yet", BOARD);
      await syncNow(orvu);
      await waitFor("the item in the trash", () =>
        items(zotero).some((data) => data.key === item.key && data.deleted),
      );
      // Undo brings the card back, and the next sync takes its item out of the trash: one item,
      // under its key, and no notice of a removal that didn't happen.
      await orvu.click("Undo");
      await orvu.waitForText("Tides, edited in Zotero", BOARD);
      await syncNow(orvu);
      await waitFor("the item out of the trash", () =>
        items(zotero).some((data) => data.key === item.key && !data.deleted),
      );
      expect(items(zotero).filter((data) => data.title === "Tides, edited in Zotero")).toHaveLength(
        1,
      );
      expect(await orvu.text()).not.toContain("was removed from Zotero");

      // Deleted for good in Zotero while its panel is open: the card goes, and the panel's room
      // goes back to the board, whose hints say all again.
      const back = items(zotero).find(
        (data) => data.title === "Tides, edited in Zotero" && !data.deleted,
      )!;
      await orvu.press("Escape");
      await orvu.clickOn("[data-card]");
      await orvu.find('[aria-label^="Card:"]');
      zotero.deleteItem(zotero.userLibrary, String(back.key));
      await syncNow(orvu);
      await orvu.waitForText("Nothing kept yet", BOARD);
      await orvu.press("Escape");
      await orvu.waitForText("Drop files on the window", BOARD);
      expect(zotero.keyLeaks()).toEqual([]);
      expect(orvu.pageErrors()).toEqual([]);
    });
  } finally {
    await site.close();
  }
});

const CARD = (id: string, title: string) =>
  `---\nid: ${id}\nkind: link\ntitle: ${title}\nurl: https://example.org/${id}\n` +
  "created: 2024-01-01T00:00:00Z\n---\n\nRead twice.\n";
test("in the research window, a sync's own new and archived cards show, and another program's card written during a sync is synced after it", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, {
      "main.tex": MAIN,
      "research/engine-link0001.md": CARD("link0001", "Analytical Engine"),
      "research/loom-link0002.md": CARD("link0002", "Jacquard loom"),
    });
    await connectInSettings(orvu, zotero);
    await orvu.press("Escape");
    await orvu.runFromPalette("Show research");
    await orvu.find(BOARD);
    await orvu.click("Open in its own window");
    await orvu.switchTo("research");
    await orvu.waitForText("Jacquard loom", BOARD);
    await (await orvu.find("button[aria-label^='Zotero sync']")).click();
    await (await orvu.find("[role=switch][aria-label='Sync with Zotero']")).click();
    await orvu.waitForText("Synced just now", HEADER);
    await orvu.press("Escape");
    const { collection } = JSON.parse(orvu.read("research/zotero.json")) as { collection: string };
    const loom = await waitFor("the loom in Zotero", () =>
      items(zotero).find((data) => data.title === "Jacquard loom"),
    );
    const passes = () =>
      zotero.requests().filter(({ origin, method, target }) => {
        return origin === "api" && method === "GET" && /\/items\?.*since=/.test(target);
      }).length;

    // A note typed here starts a pass, held at its push, after it wrote the new cards and
    // archived the one deleted in Zotero; the pass's own reload shows them.
    for (const title of ["Tide tables", "Harbour charts", "Lighthouse keys"]) {
      zotero.createItem(zotero.userLibrary, {
        itemType: "webpage",
        title,
        collections: [collection],
      });
    }
    zotero.deleteItem(zotero.userLibrary, String(loom.key));
    const typeNote = async (note: string) => {
      zotero.hold({ method: "POST" });
      await orvu.clickOn("[data-card=link0001]");
      await orvu.fill("Your note", note);
      await zotero.waitForHeld();
      await orvu.press("Escape");
      return passes();
    };
    const held = await typeNote("Typed in Orvu.");
    await waitFor("the new cards", () => cardFiles(orvu).join("").includes("Lighthouse keys"));
    zotero.release();
    await orvu.waitForText("Lighthouse keys", BOARD);
    expect(await orvu.text(BOARD)).not.toContain("Jacquard");
    expect(passes()).toBe(held);

    // A card that another program writes while a pass runs is synced by one pass afterwards.
    const during = await typeNote("Typed again.");
    writeFileSync(
      join(orvu.project, "research/mill-link0003.md"),
      CARD("link0003", "Difference mill"),
    );
    await orvu.waitForText("Difference mill", BOARD);
    zotero.release();
    await waitFor("the mill in Zotero", () =>
      items(zotero).some((data) => data.title === "Difference mill"),
    );
    expect(passes()).toBe(during + 1);
    expect(orvu.pageErrors()).toEqual([]);
  });
});

test("an Undo after the automatic sync and a group's collection deleted in Zotero each keep one item per card", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, {
      "main.tex": MAIN,
      "research/engine-link0001.md": CARD("link0001", "Analytical Engine"),
      "research/loom-link0002.md": CARD("link0002", "Jacquard loom"),
      "research/layout.json": JSON.stringify({
        version: 1,
        cards: { link0001: { x: 0, y: 0 }, link0002: { x: 300, y: 0 } },
        groups: [{ id: "g1", name: "Machines", cards: ["link0001", "link0002"], named: true }],
      }),
    });
    await connectInSettings(orvu, zotero);
    await orvu.press("Escape");
    await orvu.runFromPalette("Show research");
    await orvu.waitForText("Jacquard loom", BOARD);
    await (await orvu.find("button[aria-label^='Zotero sync']")).click();
    await (await orvu.find("[role=switch][aria-label='Sync with Zotero']")).click();
    await orvu.waitForText("Synced just now", HEADER);
    await orvu.press("Escape");
    // Each card is an item with its note as a child.
    const engine = await waitFor("both cards and their notes in Zotero", () =>
      items(zotero).length === 4
        ? items(zotero).find((data) => data.title === "Analytical Engine")
        : null,
    );

    // Removed, and the automatic sync trashes the item while the notice still offers Undo.
    zotero.setClock(new Date(Date.now() + 3_600_000).toISOString());
    await orvu.clickOn("[data-card=link0001]");
    await orvu.press("Escape");
    await orvu.clickOn("[data-card=link0001]");
    await orvu.press("Delete");
    await orvu.waitForText("Undo", "body");
    await waitFor("the item in the trash", () =>
      items(zotero).some((data) => data.key === engine.key && data.deleted),
    );
    await orvu.click("Undo");
    await orvu.waitForText("Analytical Engine", BOARD);
    // Written after the Undo, and older than the trash by Zotero's clock, as a note written
    // before the removal would be: no edit in Zotero, so the note stays.
    await orvu.fill("Your note", "Read after the Undo.");
    await orvu.waitForText("Saved", '[aria-label^="Card:"]');
    await syncNow(orvu);
    await waitFor("the item out of the trash", () =>
      items(zotero).some((data) => data.key === engine.key && !data.deleted),
    );
    await orvu.waitForText("Synced just now", HEADER);
    expect(items(zotero)).toHaveLength(4);
    expect(await orvu.text()).not.toContain("was removed from Zotero");
    await waitFor("the note written here in Zotero", () =>
      items(zotero).some(
        (data) => data.parentItem === engine.key && String(data.note).includes("after the Undo"),
      ),
    );
    expect(cardFiles(orvu).join("")).toContain("Read after the Undo.");

    // A collaborator deletes the group's subcollection: its items stay, and none is added.
    const machines = Object.entries(
      zotero.dump(zotero.userLibrary).collections as Record<string, { data: Data }>,
    ).find(([, { data }]) => data.name === "Machines")!;
    zotero.deleteCollection(zotero.userLibrary, machines[0]);
    await syncNow(orvu);
    await orvu.waitForText("Synced just now", HEADER);
    await syncNow(orvu);
    await orvu.waitForText("Synced just now", HEADER);
    expect(items(zotero)).toHaveLength(4);
    expect(await orvu.text()).not.toContain("was removed from Zotero");
    expect(orvu.pageErrors()).toEqual([]);
  });
});
