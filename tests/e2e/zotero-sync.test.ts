import { cpSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import type { Files } from "./harness/home";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { filesHolding, openWith, snapshot, withZotero, type Zotero } from "./zotero-steps";

type Data = Record<string, unknown>;
interface Report {
  pulled: number;
  pushed: number;
  removed: number;
  changedFiles: boolean;
  notices: string[];
}
interface Answer<Result> {
  status: "done" | "busy";
  result?: Result;
}
interface CardEntry extends Data {
  path: string;
  id: string;
  title?: string;
  note: string;
  zotero?: string;
}

const MAIN = "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
const LIBRARY = { type: "user", id: 7 };

function card(front: string, body = ""): string {
  return `---\n${front.trim()}\ncreated: 2024-01-01T00:00:00Z\n---\n${body}`;
}

/** A link with a note, a quote connected to it, a PDF, and a group that holds the link. */
const RESEARCH: Files = {
  "main.tex": MAIN,
  "research/engine-link0001.md": card(
    "id: link0001\nkind: link\ntitle: Analytical Engine\nurl: https://example.org/engine",
    "\nRead **twice**.\n",
  ),
  "research/looms-quote001.md": card(
    "id: quote001\nkind: quote\ntitle: On looms\nconnections:\n  - link0001",
    "\n> The engine weaves algebraic patterns.\n",
  ),
  "research/paper-pdf00001.md": card(
    "id: pdf00001\nkind: pdf\ntitle: Paper\nfile: files/pdf00001-paper.pdf",
  ),
  "research/files/pdf00001-paper.pdf": "%PDF-1.4 the paper\n",
  "research/layout.json": JSON.stringify({
    groups: [{ id: "g1", name: "Reading", cards: ["link0001"], named: true }],
  }),
};

/** The research files a person sees; the sync's state file is left out. */
/** The space's files, without a temporary of a save that is under way at that moment. */
function cardFiles(root: string): Record<string, string> {
  const all = snapshot(join(root, "research"));
  const isKept = (name: string) => !name.startsWith(".orvu") && !name.endsWith(".saving");
  return Object.fromEntries(Object.entries(all).filter(([name]) => isKept(name)));
}

/** The card files as a sync leaves them. A link's first preview fetch fails offline, whenever it
 * comes, and notes that on the card; that line is the fetch's, not the sync's. */
function syncedFiles(root: string): Record<string, string> {
  const files = Object.entries(cardFiles(root));
  return Object.fromEntries(
    files.map(([name, text]) => [name, text.replace(/^fetch-failed: .*\n/m, "")]),
  );
}

class Space {
  constructor(
    readonly orvu: Orvu,
    readonly zotero: Zotero,
    readonly root: string,
  ) {}

  sync(): Promise<Answer<Report>> {
    return this.orvu.call("zotero_sync", { root: this.root, uploadFiles: true });
  }

  /** Syncs until a pass has nothing to do, then checks that one more writes nothing anywhere. */
  async syncUntilQuiet(): Promise<void> {
    for (let pass = 0; pass < 8; pass++) {
      try {
        const answer = await this.sync();
        if (answer.status === "done" && !answer.result?.changedFiles && !answer.result?.pushed) {
          break;
        }
      } catch {
        // A fault that the stand-in was told to make; the next pass takes up where this one ended.
      }
    }
    const writes = this.writes();
    const files = syncedFiles(this.root);
    const quiet = await this.sync();
    expect(quiet.result).toMatchObject({ pushed: 0, changedFiles: false });
    expect(this.writes()).toBe(writes);
    expect(syncedFiles(this.root)).toEqual(files);
  }

  writes(): number {
    return this.zotero
      .requests()
      .filter(({ origin, method }) => origin === "api" && method !== "GET").length;
  }

  async cards(): Promise<CardEntry[]> {
    const board = await this.orvu.call<{ cards: CardEntry[] }>("research_load", {
      project: this.root,
    });
    return board.cards;
  }

  async card(title: string): Promise<CardEntry> {
    const found = (await this.cards()).find((entry) => entry.title === title);
    if (!found) throw new Error(`No card is titled ${title}`);
    return found;
  }

  async edit(title: string, changes: Data): Promise<void> {
    const { path, page, fileSize, ...fields } = await this.card(title);
    void page;
    void fileSize;
    await this.orvu.call("research_save", {
      project: this.root,
      path,
      card: { ...fields, ...changes },
    });
  }
}

function items(zotero: Zotero): Data[] {
  const all = zotero.dump(zotero.userLibrary).items as Record<string, { data: Data }>;
  return Object.values(all).map(({ data }) => data);
}

function item(zotero: Zotero, where: (data: Data) => boolean): Data {
  const found = items(zotero).find(where);
  if (!found) throw new Error("Zotero has no such item");
  return found;
}

const titled = (title: string) => (data: Data) => data.title === title;

async function linkedSpace(zotero: Zotero, orvu: Orvu): Promise<Space> {
  await orvu.call("zotero_connect", { key: zotero.key });
  const enabled = await orvu.call<Answer<{ collection: string }>>("zotero_enable", {
    root: orvu.project,
    library: LIBRARY,
    name: "Paper",
  });
  expect(enabled.status).toBe("done");
  return new Space(orvu, zotero, orvu.project);
}

test("a link with a note, a quote, a PDF, a group and a connection reach Zotero and a second project", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, RESEARCH);
    const here = await linkedSpace(zotero, orvu);
    await here.syncUntilQuiet();

    const link = item(zotero, titled("Analytical Engine"));
    const quote = item(zotero, (data) => String(data.note ?? "").includes("algebraic patterns"));
    const pdf = item(zotero, (data) => data.itemType === "attachment" && data.title === "Paper");
    const note = item(zotero, (data) => data.parentItem === link.key);
    expect(note.note).toContain("twice");
    expect(zotero.fileOf(zotero.userLibrary, String(pdf.key))).toBe("%PDF-1.4 the paper\n");
    const relations = JSON.stringify([link.relations, quote.relations]);
    expect(relations).toMatch(new RegExp(`items/(${String(link.key)}|${String(quote.key)})`));
    const collections = zotero.dump(zotero.userLibrary).collections as Record<
      string,
      { data: Data }
    >;
    const reading = Object.values(collections).find(({ data }) => data.name === "Reading");
    expect(link.collections).toContain(reading?.data.key);

    // A clone of the project brings the link but no sync state.
    const clone = mkdtempSync(join(tmpdir(), "orvu-clone-"));
    writeFileSync(join(clone, "main.tex"), MAIN);
    mkdirSync(join(clone, "research"));
    cpSync(join(here.root, "research/zotero.json"), join(clone, "research/zotero.json"));
    const there = new Space(orvu, zotero, clone);
    await there.syncUntilQuiet();
    const arrived = await there.cards();
    expect(arrived.map((entry) => entry.title).toSorted()).toEqual([
      "Analytical Engine",
      "On looms",
      "Paper",
    ]);
    const engine = await there.card("Analytical Engine");
    expect(engine.note).toBe("Read **twice**.");
    expect((await there.card("On looms")).quote).toBe("The engine weaves algebraic patterns.");
    const paper = await there.card("Paper");
    expect(readFileSync(join(clone, "research", String(paper.file)), "utf8")).toBe(
      "%PDF-1.4 the paper\n",
    );
    const layout = JSON.parse(readFileSync(join(clone, "research/layout.json"), "utf8")) as {
      groups: { name: string; cards: string[] }[];
    };
    expect(layout.groups).toMatchObject([{ name: "Reading", cards: [engine.id] }]);

    // The second project changed nothing that the first must take.
    await here.syncUntilQuiet();
    expect(await here.cards()).toHaveLength(3);
    expect(filesHolding(desktop.home.path, zotero.key)).toEqual([]);
    expect(filesHolding(join(here.root, "research"), zotero.key)).toEqual([]);
    expect(zotero.keyLeaks()).toEqual([]);
  });
});

test("edits on both sides survive, conflict markers trash nothing, and removals follow Undo", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, RESEARCH);
    const space = await linkedSpace(zotero, orvu);
    await space.syncUntilQuiet();
    const lib = zotero.userLibrary;

    // A title edited here; tags, a note, a foreign collection and a relation edited in Zotero.
    const link = item(zotero, titled("Analytical Engine"));
    const note = item(zotero, (data) => data.parentItem === link.key);
    const elsewhere = zotero.addCollection(lib, "Elsewhere");
    const relation = "http://zotero.org/users/7/items/ABCD2345";
    zotero.editItem(lib, String(link.key), {
      tags: [{ tag: "engines" }],
      collections: [...(link.collections as string[]), elsewhere.key],
      relations: { ...(link.relations as Data), "owl:sameAs": relation },
    });
    zotero.editItem(lib, String(note.key), { note: "<p>Edited in <strong>Zotero</strong>.</p>" });
    await space.edit("Analytical Engine", { title: "The Analytical Engine" });
    await space.syncUntilQuiet();
    const merged = item(zotero, (data) => data.key === link.key);
    expect(merged.title).toBe("The Analytical Engine");
    expect(merged.tags).toEqual([{ tag: "engines" }]);
    expect(merged.collections).toContain(elsewhere.key);
    expect(JSON.stringify(merged.relations)).toContain(relation);
    const engine = await space.card("The Analytical Engine");
    expect(engine.note).toBe("Edited in **Zotero**.");
    expect(engine.topics).toContain("engines");

    // A note typed while Zotero holds its answer back.
    zotero.editItem(lib, String(link.key), { abstractNote: "Babbage's design." });
    zotero.hold({ method: "GET", path: "/items\\?since=" });
    const held = space.sync();
    await zotero.waitForHeld();
    await space.edit("The Analytical Engine", { note: "Typed during the sync." });
    zotero.release();
    await held;
    await space.syncUntilQuiet();
    expect(item(zotero, (data) => data.key === note.key).note).toContain("Typed during the sync.");
    expect((await space.card("The Analytical Engine")).description).toBe("Babbage's design.");

    // A card file in the middle of a Git conflict.
    const quoteCard = await space.card("On looms");
    const quotePath = join(space.root, "research", quoteCard.path);
    const quoteText = readFileSync(quotePath, "utf8");
    writeFileSync(quotePath, `<<<<<<< HEAD\n${quoteText}=======\n${quoteText}>>>>>>> other\n`);
    await space.sync();
    await space.sync();
    expect(items(zotero).filter((data) => data.deleted)).toEqual([]);
    writeFileSync(quotePath, quoteText);
    await space.syncUntilQuiet();

    // A removal trashes the item, and its Undo brings it back for good.
    const pdfCard = await space.card("Paper");
    const token = await orvu.call<string>("research_remove", {
      project: space.root,
      path: pdfCard.path,
    });
    await space.syncUntilQuiet();
    expect(item(zotero, (data) => data.key === pdfCard.zotero).deleted).toBeTruthy();
    await orvu.call("research_restore", { project: space.root, token });
    await space.syncUntilQuiet();
    // The card that came back has its item back, out of the trash, under its key, and no second.
    const restored = await space.card("Paper");
    expect(restored.zotero).toBe(pdfCard.zotero);
    expect(item(zotero, (data) => data.key === restored.zotero).deleted).toBeFalsy();
    expect(items(zotero).filter(titled("Paper"))).toHaveLength(1);
    expect(zotero.fileOf(lib, String(restored.zotero))).toBe("%PDF-1.4 the paper\n");

    // Deleted for good in Zotero: an untouched card goes, one with an edited note comes back.
    zotero.deleteItem(lib, String(quoteCard.zotero));
    zotero.deleteItem(lib, String(link.key));
    await space.edit("The Analytical Engine", { note: "Edited before the deletion arrived." });
    await space.syncUntilQuiet();
    const titles = (await space.cards()).map((entry) => entry.title).toSorted();
    expect(titles).toEqual(["Paper", "The Analytical Engine"]);
    const again = item(zotero, titled("The Analytical Engine"));
    expect(again.key).not.toBe(link.key);
    expect(item(zotero, (data) => data.parentItem === again.key).note).toContain(
      "Edited before the deletion arrived.",
    );
    expect(zotero.keyLeaks()).toEqual([]);
  });
});

function linkedCollection(root: string): string {
  const link = JSON.parse(readFileSync(join(root, "research/zotero.json"), "utf8")) as {
    collection: string;
  };
  return link.collection;
}

test("a rich item stays as it is in Zotero through repeated syncs and sync off and on", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const orvu = await openWith(start, zotero, { "main.tex": MAIN });
    const space = await linkedSpace(zotero, orvu);
    const lib = zotero.userLibrary;
    const collection = linkedCollection(space.root);
    const rich = zotero.createItem(lib, {
      itemType: "webpage",
      title: "Rich  item",
      url: "https://example.org/rich",
      abstractNote: "First paragraph.\n\nSecond paragraph.",
      tags: [{ tag: "kept", type: 1 }],
      collections: [collection],
    });
    const html =
      '<div data-schema-version="9"><h2>Heading</h2><p>Some <strong>bold</strong>, ' +
      '<em>italic</em> and <a href="https://example.org/">linked</a> words.</p>' +
      "<ul><li>one</li><li>two</li></ul><blockquote><p>Quoted.</p></blockquote></div>";
    const note = zotero.createItem(lib, { itemType: "note", parentItem: rich.key, note: html });

    await space.syncUntilQuiet();
    const card = await space.card("Rich item");
    // A card keeps its fields on one line each; Zotero keeps its paragraphs.
    expect(card.description).toBe("First paragraph. Second paragraph.");
    expect(card.note).toContain("**bold**");
    const untouched = () => [rich, note].map(({ key }) => item(zotero, (data) => data.key === key));
    const before = untouched();
    await space.syncUntilQuiet();

    await orvu.call("zotero_disable", { root: space.root });
    const again = await orvu.call<Answer<{ collection: string }>>("zotero_enable", {
      root: space.root,
      library: LIBRARY,
      name: "Paper",
    });
    expect(again.result?.collection).toBe(collection);
    await space.syncUntilQuiet();
    expect(untouched()).toEqual(before);
    expect(untouched()[0].abstractNote).toBe("First paragraph.\n\nSecond paragraph.");
    expect(untouched()[1].note).toBe(html);
    expect(await space.cards()).toHaveLength(1);
  });
});

test("many items converge through a conflict, a rate limit, a broken connection and an edit between pages", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    const cards: Files = { "main.tex": MAIN };
    for (let n = 0; n < 20; n++) {
      const id = `card${String(n).padStart(4, "0")}`;
      cards[`research/${id}.md`] = card(`id: ${id}\nkind: link\ntitle: Card ${n}`);
    }
    const orvu = await openWith(start, zotero, cards);
    const space = await linkedSpace(zotero, orvu);
    const lib = zotero.userLibrary;
    const collection = linkedCollection(space.root);
    for (let n = 0; n < 250; n++) {
      zotero.createItem(lib, {
        itemType: "webpage",
        title: `Page ${n}`,
        collections: [collection],
      });
    }
    zotero.fail({ method: "GET", path: "start=100" }, 1, {
      kind: "status",
      status: 429,
      retryAfter: 1,
    });
    zotero.fail({ method: "POST", path: "/items$" }, 1, { kind: "close-before" });
    zotero.fail({ method: "POST", path: "/items$" }, 2, { kind: "status", status: 412 });
    zotero.hold({ method: "GET", path: "start=200" });

    const passes = space.syncUntilQuiet();
    await zotero.waitForHeld();
    const added = zotero.createItem(lib, {
      itemType: "webpage",
      title: "Added between pages",
      collections: [collection],
    });
    zotero.release();
    await passes;

    const keys = (await space.cards()).map((entry) => entry.zotero);
    expect(keys).toHaveLength(271);
    expect(new Set(keys).size).toBe(271);
    expect(keys).toContain(added.key);
    const parents = items(zotero).filter((data) => !data.parentItem);
    expect(parents.map((data) => data.key).toSorted()).toEqual(keys.toSorted());
    expect(zotero.keyLeaks()).toEqual([]);
  });
});
