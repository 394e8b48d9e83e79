import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { addNote, cardFiles, PNG, showResearch } from "./research-steps";

const MAIN = "\\documentclass{article}\n\\begin{document}\nText.\n\\end{document}\n";

const card = (id: string, kind: string, fields: string, body = "") =>
  `---\nid: ${id}\nkind: ${kind}\n${fields}created: 2026-01-0${id.length % 9}T10:00:00Z\n---\n\n${body}`;

const HOSTILE = '<img src=x onerror="document.title=1">';
const LAYOUT_IN_CONFLICT =
  '<<<<<<< HEAD\n{"version": 1}\n=======\n{"version": 1, "cards": {}}\n>>>>>>> theirs\n';

const boardFile = (orvu: Orvu) =>
  JSON.parse(readFileSync(join(orvu.project, "research/layout.json"), "utf8")) as {
    cards: Record<string, { x: number; y: number; graph?: { x: number; y: number } }>;
    groups: { name: string; cards: string[] }[];
  };

/** The text of every card of the project, run together. */
function cardTexts(orvu: Orvu): string {
  return readdirSync(join(orvu.project, "research"))
    .filter((name) => name.endsWith(".md"))
    .map((name) => readFileSync(join(orvu.project, "research", name), "utf8"))
    .join("");
}

test("cards from outside show as text, and a layout in conflict is left alone", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa1111-page.md": card(
        "aaaa1111",
        "link",
        `title: '${HOSTILE}'\nurl: javascript:alert(1)\ndescription: '${HOSTILE}'\n`,
      ),
      "research/bbbb2222-note.md": card("bbbb2222", "note", "", "A note from a pull"),
      "research/layout.json": LAYOUT_IN_CONFLICT,
    },
  });
  // A project with research has a place for it in the sidebar.
  await orvu.waitForText("2 cards", "nav[aria-label=Project]");
  await showResearch(orvu);
  await orvu.waitForText("A note from a pull");
  await orvu.waitForText(HOSTILE);
  expect(
    await orvu.browser.execute("return document.querySelectorAll('.research img').length"),
  ).toBe(0);
  await orvu.waitForText("1 file couldn't be read");

  const board = await orvu.find('[aria-label="Research board"]');
  await board.moveTo();
  await orvu.browser.performActions([
    {
      type: "wheel",
      id: "wheel",
      actions: [{ type: "scroll", x: 400, y: 400, deltaX: 120, deltaY: 80, duration: 0 }],
    },
  ]);
  // Quitting saves whatever layout is pending.
  await orvu.quit();
  expect(readFileSync(join(orvu.project, "research/layout.json"), "utf8")).toBe(LAYOUT_IN_CONFLICT);
});

test("a note written in the research window is on disk and in the main window after putting it back", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await showResearch(orvu);
  await orvu.waitForText("Nothing kept yet");
  await orvu.click("Open in its own window");
  await orvu.switchTo("research");
  await addNote(orvu, "Tides follow the moon");
  await orvu.clickClosing("Put back in the main window");
  await orvu.switchTo("main");
  await orvu.waitForText("Tides follow the moon");
  await expect.poll(() => cardTexts(orvu)).toContain("Tides follow the moon");
});

test("the research window takes the theme and text size of the main one, when it opens and as they change", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  const looks = () =>
    orvu.browser.execute(() => ({
      theme: document.documentElement.dataset.theme ?? "system",
      background: getComputedStyle(document.body).backgroundColor,
      textSize: getComputedStyle(document.documentElement).getPropertyValue("--text-body"),
    }));
  await orvu.setTheme("dark");
  await showResearch(orvu);
  const dark = await looks();
  expect(dark.theme).toBe("dark");
  await orvu.click("Open in its own window");
  await orvu.switchTo("research");
  await orvu.waitForText("Nothing kept yet");
  await expect.poll(looks).toEqual(dark);

  // Changed in the main window, it shows here without a reload.
  await orvu.switchTo("main");
  await orvu.changeSettings({ theme: "light", editorFontSize: 18 });
  const light = await looks();
  expect(light).toMatchObject({ theme: "light", textSize: "18px" });
  await orvu.switchTo("research");
  await expect.poll(looks).toEqual(light);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`research-window-${theme}-${width}`);
    }
  }
});

test("with nothing to propose, the tidy panel is as tall as what it says", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/c0000001-note.md": card("c0000001", "note", "title: 'Alone'\n", "Alone."),
    },
  });
  await showResearch(orvu);
  await orvu.click("Tidy by topic");
  const panel = 'aside[aria-label="Tidy by topic"]';
  await orvu.waitForText("Only one card isn't in a group yet.", panel);
  const heights = () =>
    orvu.browser.execute((selector: string) => {
      const aside = document.querySelector(selector)!;
      const last = aside.lastElementChild!.getBoundingClientRect();
      return { panel: aside.getBoundingClientRect().bottom, content: last.bottom };
    }, panel);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      const { panel: bottom, content } = await heights();
      // Its padding below the last line, and no blank sheet beyond.
      expect(bottom - content).toBeLessThan(40);
      await orvu.screenshot(`tidy-nothing-${theme}-${width}`);
    }
  }
});

test("tidying twelve cards on three subjects is one step, and the graph gives its reasons", async ({
  start,
}) => {
  const subjects = [
    "Ocean heat content keeps rising",
    "Deep ocean heat uptake measured by floats",
    "Argo floats and ocean heat budgets",
    "Marine heatwaves and ocean heat",
    "Sourdough bread starter feeding",
    "Sourdough bread hydration explained",
    "Sourdough bread crumb and starter",
    "Sourdough bread shaping with a starter",
    "Violin bow rehair with horsehair",
    "Rosin for the violin bow",
    "Violin bow balance and weight",
    "Choosing a violin bow for students",
  ];
  const files: Record<string, string> = { "main.tex": MAIN };
  subjects.forEach((title, index) => {
    const id = `c${String(index).padStart(7, "0")}`;
    files[`research/${id}-note.md`] = card(id, "note", `title: '${title}'\n`, `${title}.`);
  });
  const orvu = await start({ project: files });
  await showResearch(orvu);
  await orvu.waitForText("12 things kept");
  await expect.poll(() => Object.keys(boardFile(orvu).cards).length).toBe(12);
  const before = boardFile(orvu);

  await orvu.click("Tidy by topic");
  await orvu.control("Apply");
  // However long the proposals, the panel keeps within the board and scrolls.
  await orvu.resize(720, 480);
  const panel = await orvu.browser.execute(() => {
    const aside = document.querySelector('aside[aria-label="Tidy by topic"]')!;
    const board = document.querySelector("section.research")!;
    return {
      inside: aside.getBoundingClientRect().bottom <= board.getBoundingClientRect().bottom,
      scrolls: aside.scrollHeight > aside.clientHeight,
    };
  });
  expect(panel).toEqual({ inside: true, scrolls: true });
  await orvu.screenshot("tidy-proposals-720");
  await orvu.resize(1440, 900);
  const names = await orvu.browser.execute(() =>
    Array.from(document.querySelectorAll<HTMLInputElement>("[aria-label^='Name of group']")).map(
      (field) => field.value,
    ),
  );
  expect(names.toSorted()).toEqual(["Ocean heat", "Sourdough bread", "Violin bow"]);
  await orvu.fill("Name of group 1", "Warm seas");
  await orvu.click("Apply");
  await expect
    .poll(() =>
      boardFile(orvu)
        .groups.map((group) => group.name)
        .toSorted(),
    )
    .toEqual(["Sourdough bread", "Violin bow", "Warm seas"]);
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+Z");
  await expect.poll(() => boardFile(orvu).groups).toEqual([]);
  expect(boardFile(orvu).cards).toEqual(before.cards);

  await orvu.click("Graph");
  await (await orvu.find('[data-node="c0000009"]')).click();
  await orvu.waitForText("Both mention violin bow", '[aria-label^="Card: "]');
  // A node has the card menu, and a double-click beside the nodes opens the add menu.
  await (await orvu.find('[data-node="c0000009"]')).click({ button: "right" });
  await orvu.waitForText("Connect to...", "[role=menu]");
  await orvu.press("Escape");
  await expect.poll(() => orvu.count("[role=menu]")).toBe(0);
  // With the selection gone, the lines of the node that has the focus still stand out.
  await orvu.browser.execute(() =>
    document.querySelector<HTMLElement>('[data-node="c0000009"]')!.focus(),
  );
  await orvu.press("Escape");
  await expect.poll(() => orvu.count('[aria-label^="Card: "]')).toBe(0);
  expect(await orvu.count(".lines .lit")).toBeGreaterThan(0);
  await orvu.browser.execute(() => (document.activeElement as HTMLElement).blur());
  await expect.poll(() => orvu.count(".lines .lit")).toBe(0);
  const graph = await orvu.find('[aria-label="Graph of the cards"]');
  const box = await orvu.browser.getElementRect(graph.elementId);
  await orvu.browser.performActions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", x: Math.round(box.x + 6), y: Math.round(box.y + box.height / 2) },
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
  await orvu.waitForText("Write something down", "[role=menu]");
  // A note written there is drawn in the graph and gets a place on the canvas and in the graph.
  await orvu.press("Enter");
  await orvu.find('[aria-label="Graph of the cards"] .draft [aria-label="Note"]:focus');
  await orvu.type("Tide gauges");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("13 things kept");
  const placed = () =>
    Object.entries(boardFile(orvu).cards).filter(([id]) => !id.startsWith("c0000"));
  await expect
    .poll(placed)
    .toEqual([
      [
        expect.any(String),
        { x: expect.any(Number), y: expect.any(Number), graph: expect.any(Object) },
      ],
    ]);
});

test("the card menu writes a quote again with one undo, connects two cards and reads a saved page as text", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa1111-page.md": card(
        "aaaa1111",
        "link",
        "title: 'Tide tables'\nurl: http://127.0.0.1:9/tides\nsite: Harbour\nfetched: 2026-01-02T00:00:00Z\n",
      ),
      "research/aaaa1111-page.page.md": `# Tide tables\n\nSaved from <http://127.0.0.1:9/tides> on 2026-01-02.\n\nHigh water ${HOSTILE} at noon.\n`,
      "research/bbbb2222-quote.md": card(
        "bbbb2222",
        "quote",
        "site: Logbook\n",
        "> The sea was calm\n",
      ),
    },
  });
  const quoteFile = () => readFileSync(join(orvu.project, "research/bbbb2222-quote.md"), "utf8");
  await showResearch(orvu);
  await orvu.waitForText("The sea was calm");

  const menu = async (id: string) => {
    const tile = await orvu.find(`[data-card="${id}"]`);
    await tile.click({ button: "right" });
  };
  await menu("bbbb2222");
  await orvu.click("Edit text");
  // The card is written where it lies on the board, in place of its tile.
  expect(
    await orvu.browser.execute(
      "return document.querySelector('[aria-label=\"Quote or text\"]')?.closest('.placed') !== null && !document.querySelector('[data-card=\"bbbb2222\"]')",
    ),
  ).toBe(true);
  await orvu.fill("Quote or text", "rough water by noon\n\nwind\nfrom\nthe\nwest\nall\nday");
  // The area grows with its text rather than scrolling it.
  expect(
    await orvu.browser.execute(() => {
      const area = document.querySelector<HTMLTextAreaElement>('[aria-label="Quote or text"]')!;
      return area.scrollHeight - area.clientHeight;
    }),
  ).toBeLessThanOrEqual(0);
  await orvu.press("Ctrl+Enter");
  await expect.poll(quoteFile).toContain("rough water by noon");
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+Z");
  await expect.poll(quoteFile).toContain("The sea was calm");

  // The tile's own button opens the same menu.
  await (await orvu.find('[data-card="aaaa1111"]')).moveTo();
  await (await orvu.find('[data-card="aaaa1111"] [aria-haspopup="menu"]')).click();
  await orvu.click("Connect to...");
  await orvu.type("logb");
  await orvu.press("Enter");
  await expect
    .poll(() => readFileSync(join(orvu.project, "research/aaaa1111-page.md"), "utf8"))
    .toContain("bbbb2222");

  await menu("aaaa1111");
  await orvu.click("Read the saved copy");
  await orvu.waitForText(`High water ${HOSTILE} at noon.`);
  await orvu.waitForText("Saved January 2, 2026.");
  expect(await orvu.browser.execute("return document.title")).not.toBe("1");
  expect(
    await orvu.browser.execute(
      "return document.querySelectorAll('.research img, dialog img').length",
    ),
  ).toBe(0);
});

test("a group moves by its name, and a double-click writes a note again", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa1111-note.md": card("aaaa1111", "note", "", "Spring tides"),
      "research/bbbb2222-note.md": card("bbbb2222", "note", "", "Neap tides"),
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("Neap tides");
  await expect.poll(() => Object.keys(boardFile(orvu).cards).length).toBe(2);
  await (await orvu.find('[aria-label="Research board"]')).click();
  await orvu.press("Ctrl+A", "Ctrl+G");
  // The new group's name field opens at once.
  await orvu.find('[aria-label="Name of the group"]:focus');
  await orvu.type("Tides");
  await orvu.press("Enter");
  await expect.poll(() => boardFile(orvu).groups.map((group) => group.name)).toEqual(["Tides"]);
  const before = boardFile(orvu).cards;

  const pill = await orvu.find("[data-group]");
  await orvu.browser
    .action("pointer")
    .move({ origin: pill })
    .down()
    .move({ origin: "pointer", x: 120, y: 60, duration: 100 })
    .move({ origin: "pointer", x: 80, y: 40, duration: 100 })
    .up()
    .perform();
  await expect
    .poll(() => boardFile(orvu).cards.aaaa1111!.x - before.aaaa1111!.x)
    .toBeGreaterThan(150);
  const after = boardFile(orvu).cards;
  expect(after.bbbb2222!.x - before.bbbb2222!.x).toBe(after.aaaa1111!.x - before.aaaa1111!.x);
  expect(after.bbbb2222!.y - before.bbbb2222!.y).toBe(after.aaaa1111!.y - before.aaaa1111!.y);

  await (await orvu.find('[data-card="aaaa1111"]')).doubleClick();
  await orvu.fill("Write a note", "Spring tides at full moon");
  await orvu.press("Ctrl+Enter");
  await expect.poll(() => cardTexts(orvu)).toContain("Spring tides at full moon");
});

test("a card added to the library shows there, and both sides say where else it is", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa1111-note.md": card("aaaa1111", "note", "", "Tides at the harbour"),
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("Tides at the harbour");
  await (await orvu.find('[data-card="aaaa1111"]')).click({ button: "right" });
  await orvu.click("Add to library");
  await orvu.waitForText('Added "Tides at the harbour" to the library');
  await orvu.waitForText("In the library", '[aria-label^="Card: "]');
  await orvu.waitForText("In the library", '[data-card="aaaa1111"]');

  await orvu.click("Library");
  await orvu.waitForText("Shared by all projects");
  await orvu.waitForText("Tides at the harbour");
  const [copy] = await orvu.browser.execute(() =>
    Array.from(document.querySelectorAll<HTMLElement>("[data-card]")).map((t) => t.dataset.card),
  );
  // A left press after the card menu, which the web view mistook for a second button.
  await (await orvu.find(`[data-card="${copy}"]`)).click();
  await orvu.waitForText("In this project", '[aria-label^="Card: "]');
  await (await orvu.find(`[data-card="${copy}"]`)).click({ button: "right" });
  expect(await orvu.text("[role=menu]")).not.toContain("Add to this project");
});

test("a rectangle drawn on the board selects the cards it touches, and keys move between them", async ({
  start,
}) => {
  const files: Record<string, string> = {
    "main.tex": MAIN,
    "research/layout.json": JSON.stringify({
      version: 1,
      cards: {
        aaaa0001: { x: 40, y: 120 },
        bbbb0002: { x: 320, y: 120 },
        cccc0003: { x: 40, y: 420 },
      },
      groups: [],
      view: { mode: "canvas", x: 0, y: 0, zoom: 1 },
    }),
  };
  for (const [id, text] of [
    ["aaaa0001", "First"],
    ["bbbb0002", "Second"],
    ["cccc0003", "Third"],
  ]) {
    files[`research/${id}-note.md`] = card(id, "note", `title: '${text}'\n`, `${text}.`);
  }
  const orvu = await start({ project: files });
  await showResearch(orvu);
  await orvu.waitForText("3 things kept");
  const box = (id: string) =>
    orvu.browser.execute((card: string) => {
      const rect = document.querySelector(`[data-card="${card}"]`)!.getBoundingClientRect();
      return { x: Math.round(rect.x), y: Math.round(rect.y), bottom: Math.round(rect.bottom) };
    }, id);
  const first = await box("aaaa0001");
  const second = await box("bbbb0002");
  const third = await box("cccc0003");
  // From the empty board above the first card to inside the second, short of the third.
  const end = { x: second.x + 20, y: Math.min(second.bottom, third.y) - 4 };
  await orvu.browser.performActions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", x: first.x - 12, y: first.y - 12, duration: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", x: end.x, y: end.y, duration: 100 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
  const pressed = () =>
    orvu.browser.execute(() =>
      Array.from(document.querySelectorAll("[data-card][aria-pressed='true']")).map(
        (tile) => (tile as HTMLElement).dataset.card,
      ),
    );
  await expect.poll(pressed).toEqual(["aaaa0001", "bbbb0002"]);

  // Arrows move the focus; Alt+arrows move the selection, two presses being one step.
  await orvu.press("Escape");
  await (await orvu.find('[data-card="aaaa0001"]')).click();
  await orvu.press("ArrowDown");
  await expect
    .poll(() => orvu.browser.execute(() => (document.activeElement as HTMLElement).dataset.card))
    .toBe("cccc0003");
  // The cards are one tab stop: Tab leaves them at once, Shift+Tab comes back to the same card.
  const inCard = () =>
    orvu.browser.execute(
      () => document.activeElement?.closest<HTMLElement>("[data-card]")?.dataset.card ?? null,
    );
  await orvu.press("Tab");
  await expect.poll(inCard).toBeNull();
  await orvu.press("Shift+Tab");
  await expect.poll(inCard).toBe("cccc0003");
  await orvu.press("Space", "Alt+ArrowRight", "Alt+ArrowRight");
  await expect.poll(() => boardFile(orvu).cards.cccc0003).toEqual({ x: 56, y: 420 });
  expect(boardFile(orvu).cards.aaaa0001).toEqual({ x: 56, y: 120 });
  expect(boardFile(orvu).cards.bbbb0002).toEqual({ x: 320, y: 120 });
  await orvu.press("Ctrl+Z");
  await expect.poll(() => boardFile(orvu).cards.cccc0003).toEqual({ x: 40, y: 420 });
  // Delete takes the selection away and leaves the focus on the card that stays.
  await orvu.press("Delete");
  await orvu.waitForText("1 thing kept");
  expect(
    await orvu.browser.execute(() => (document.activeElement as HTMLElement).dataset.card),
  ).toBe("bbbb0002");
  // Enter opens the focused card in the detail panel.
  await orvu.press("Enter");
  await orvu.waitForText("Second", '[aria-label^="Card: "]');
});

test("at 720 px a clicked card is moved clear of its panel, below the header, and the hints fit", async ({
  start,
}) => {
  const files: Record<string, string> = { "main.tex": MAIN };
  const cards: Record<string, { x: number; y: number }> = {};
  for (const [i, id] of ["aaaa0001", "bbbb0002", "cccc0003"].entries()) {
    cards[id] = { x: 40 + i * 248, y: 40 };
    files[`research/${id}-note.md`] = card(id, "note", `title: 'Card ${i}'\n`, `Card ${i}.`);
  }
  files["research/layout.json"] = JSON.stringify({
    version: 1,
    cards,
    groups: [],
    view: { mode: "canvas", x: 0, y: 0, zoom: 1 },
  });
  const orvu = await start({ project: files });
  await orvu.resize(720, 900);
  await showResearch(orvu);
  await orvu.waitForText("3 things kept");
  const boxes = () =>
    orvu.browser.execute(() => {
      const box = (selector: string) => {
        const rect = document.querySelector(selector)?.getBoundingClientRect();
        return rect && { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom };
      };
      return {
        card: box('[data-card="cccc0003"]')!,
        header: box(".research header")!,
        zoom: box('[aria-label="Zoom"]')!,
        hints: box(".hints") ?? null,
        panel: box('[aria-label^="Card: "]'),
      };
    });
  // The header wraps at this width: showing everything keeps the cards below it.
  await orvu.press("Ctrl+0");
  // Until the camera has come to rest.
  let last = "";
  await expect
    .poll(async () => {
      const { card, header } = await boxes();
      const now = JSON.stringify(card);
      const still = now === last;
      last = now;
      return still && card.top - header.bottom >= 8;
    })
    .toBe(true);
  // The hints say what fits beside the zoom pill.
  const before = await boxes();
  expect(before.hints!.left).toBeGreaterThan(before.zoom.right);
  expect(before.hints!.right).toBeLessThanOrEqual(720);
  await orvu.waitForText("Double-click to add a note", ".hints");
  // The third card lies half outside the window; a click opens its panel and brings it clear.
  await orvu.browser.performActions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        {
          type: "pointerMove",
          x: Math.round(before.card.left) + 20,
          y: Math.round(before.card.top) + 20,
          duration: 0,
        },
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
  await orvu.waitForText("Card 2", '[aria-label^="Card: "]');
  await expect
    .poll(async () => {
      const { card, panel } = await boxes();
      return card.left >= 0 && card.right + 12 <= panel!.left;
    })
    .toBe(true);
  const after = await boxes();
  expect(after.panel!.top).toBeGreaterThan(after.header.bottom);
  // Beside the open panel there is no room for the hints.
  expect(after.hints).toBeNull();
});

test("cards stored on top of each other are pushed apart once drawn", async ({ start }) => {
  const long = "A longer note that wraps over several lines of the card. ".repeat(4);
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa0001-note.md": card("aaaa0001", "note", "", long),
      "research/bbbb0002-note.md": card("bbbb0002", "note", "", "Short."),
      "research/layout.json": JSON.stringify({
        version: 1,
        cards: { aaaa0001: { x: 40, y: 120 }, bbbb0002: { x: 80, y: 160 } },
        groups: [],
        view: { mode: "canvas", x: 0, y: 0, zoom: 1 },
      }),
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("Short.");
  const height = await orvu.browser.execute(
    () => document.querySelector('[data-card="aaaa0001"]')!.getBoundingClientRect().height,
  );
  await expect
    .poll(() => boardFile(orvu).cards.bbbb0002)
    .toEqual({ x: 80, y: Math.round(120 + height + 24) });
  expect(boardFile(orvu).cards.aaaa0001).toEqual({ x: 40, y: 120 });
});

test("a new note is written on the board where it then stays", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa0001-note.md": card("aaaa0001", "note", "", "Already here."),
      "research/layout.json": JSON.stringify({
        version: 1,
        cards: { aaaa0001: { x: 24, y: 88 } },
        groups: [],
        view: { mode: "canvas", x: 0, y: 0, zoom: 1 },
      }),
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("Already here.");
  await orvu.click("Add a note, link, quote or file");
  await orvu.press("Enter");
  const draft = await orvu.browser.execute(() => {
    const box = document
      .querySelector<HTMLElement>(".draft textarea[aria-label=Note]")!
      .closest<HTMLElement>(".draft")!;
    return { x: parseFloat(box.style.left), y: parseFloat(box.style.top) };
  });
  expect(draft).toEqual({ x: 24 + 248, y: 88 });
  await orvu.fill("Note", "Written in place");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("Written in place");
  await expect
    .poll(() => Object.entries(boardFile(orvu).cards).filter(([id]) => id !== "aaaa0001"))
    .toEqual([[expect.any(String), draft]]);
});

test("on an empty board a note and a link are written as draft cards where they then stay", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await showResearch(orvu);
  await orvu.waitForText("Nothing kept yet");
  const draftAt = (field: string) =>
    orvu.browser.execute((selector: string) => {
      const box = document.querySelector(selector)!.closest<HTMLElement>(".draft")!;
      return { x: parseFloat(box.style.left), y: parseFloat(box.style.top) };
    }, `.draft [aria-label="${field}"]`);

  await orvu.click("Add a note, link, quote or file");
  await orvu.press("Enter");
  await orvu.find('.draft [aria-label="Note"]');
  const note = await draftAt("Note");
  await orvu.fill("Note", "First thought");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("1 thing kept");
  await expect.poll(() => Object.values(boardFile(orvu).cards)).toEqual([note]);

  await orvu.click("Add a note, link, quote or file");
  // "Link..." follows "Note".
  await orvu.press("ArrowDown", "Enter");
  await orvu.find('.draft [aria-label="Web address"]');
  const link = await draftAt("Web address");
  await orvu.type("http://127.0.0.1:9/tides");
  await orvu.press("Enter");
  await orvu.waitForText("2 things kept");
  await expect.poll(() => Object.values(boardFile(orvu).cards)).toContainEqual(link);
  expect(link).not.toEqual(note);
});

test("a picture card shows larger in the quick look, from its panel and by a double-click", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/shot-img00001.md": card("img00001", "image", "file: files/img00001-shot.png\n"),
      "research/files/img00001-shot.png": PNG,
    },
  });
  await showResearch(orvu);
  await (await orvu.find('[data-card="img00001"]')).click();
  await orvu.click("Show larger");
  const look = "[role=dialog][aria-label='img00001-shot.png']";
  await orvu.waitForText("4 × 3 px", look);
  expect(await orvu.count(`${look} img`)).toBe(1);
  expect(await orvu.text(look)).not.toContain("Insert as figure");
  await orvu.press("Escape");
  await expect.poll(() => orvu.count(look)).toBe(0);
  await (await orvu.find('[data-card="img00001"]')).doubleClick();
  await orvu.waitForText("4 × 3 px", look);
});

/** A project whose research has one note, so that the sidebar has its "Research" row. */
const WITH_RESEARCH = {
  "main.tex": MAIN,
  "research/aaaa1111-note.md": card("aaaa1111", "note", "", "Kept for later"),
};

const researchRow = (orvu: Orvu) => orvu.find("nav[aria-label=Project] button[aria-current]");

test("the board shows with nothing over it, from the floating sidebar too", async ({ start }) => {
  const orvu = await start({ project: WITH_RESEARCH });
  await orvu.resize(900, 700);
  await orvu.runFromPalette("Move section to its own file");
  const hint = "Put the cursor in a section to move it to its own file.";
  await orvu.waitForText(hint);
  await orvu.press("Ctrl+Alt+S");
  await (await researchRow(orvu)).click();
  await orvu.waitForText("Kept for later", '[aria-label="Research board"]');
  expect(await orvu.count(".column.sidebar, .scrim")).toBe(0);
  expect(await orvu.text()).not.toContain(hint);
});

test("the build's errors open from the board in sight, and Escape there is the board's", async ({
  start,
}) => {
  const broken = MAIN.replace("Text.", "\\nosuchcommand");
  const orvu = await start({ project: { ...WITH_RESEARCH, "main.tex": broken } });
  const errors = "nav[aria-label=Project] button:has(.failed)";
  const problems = "ul[aria-label=Problems]";
  await (await researchRow(orvu)).click();
  await (await orvu.find(errors)).click();
  await orvu.find(problems);
  expect(await orvu.count('[aria-label="Research board"]')).toBe(0);
  await orvu.press("Escape");
  await expect.poll(() => orvu.count(problems)).toBe(0);

  await (await orvu.find(errors)).click();
  await (await researchRow(orvu)).click();
  await orvu.find('[aria-label="Research board"]');
  await orvu.press("Escape");
  await (await researchRow(orvu)).click();
  expect(await orvu.count(problems)).toBe(1);
});

test("hiding the board from the docked sidebar gives the editor the focus", async ({ start }) => {
  const orvu = await start({ project: WITH_RESEARCH });
  await (await researchRow(orvu)).click();
  await orvu.find('[aria-label="Research board"]');
  // From the keyboard, so that the row keeps the focus that a click may leave elsewhere.
  await orvu.browser.execute((row: HTMLElement) => row.focus(), await researchRow(orvu));
  await orvu.press("Enter");
  await expect.poll(() => orvu.count('[aria-label="Research board"]')).toBe(0);
  await expect
    .poll(() => orvu.browser.execute(() => document.activeElement?.closest(".editor-area") != null))
    .toBe(true);
});

test("the research window stays when closing the project is cancelled, and goes after its notes", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: WITH_RESEARCH });
  await orvu.changeSettings({ autosave: false, editorMode: "source" });
  await (await orvu.find(".cm-content[contenteditable=true]")).click();
  await orvu.type("Unsaved. ");
  await showResearch(orvu);
  await orvu.click("Open in its own window");
  await desktop.window(/^Research/);

  await orvu.runFromPalette("Close project");
  await orvu.waitForText("Save before closing?");
  await orvu.click("Cancel");
  await orvu.waitForText("Unsaved. ", ".cm-content");
  expect(await desktop.windows()).toHaveLength(2);

  await orvu.switchTo("research");
  await addNote(orvu, "Written while asked");
  await orvu.switchTo("main");
  await orvu.runFromPalette("Close project");
  await orvu.click("Don't Save");
  await expect.poll(() => desktop.windows()).toHaveLength(1);
  expect(cardFiles(orvu).join("")).toContain("Written while asked");
});

test("the research window opens on the library when the board showed it, under the paper's title", async ({
  start,
  desktop,
}) => {
  const titled = MAIN.replace("\\begin{document}", "\\title{Tides and Moons}\n\\begin{document}");
  const orvu = await start({ project: { ...WITH_RESEARCH, "main.tex": titled } });
  await showResearch(orvu);
  await orvu.click("Library");
  await orvu.waitForText("Shared by all projects");
  await orvu.click("Open in its own window");
  await desktop.window("Research: Tides and Moons");
  await orvu.switchTo("research");
  await orvu.waitForText("Shared by all projects");
  expect(await orvu.text()).not.toContain("Kept for later");
});

test("putting the board back brings the main window forward", async ({ start, desktop }) => {
  const orvu = await start({ project: WITH_RESEARCH });
  const main = await orvu.windowId();
  await showResearch(orvu);
  await orvu.click("Open in its own window");
  await orvu.switchTo("research");
  await desktop.xdotool("windowminimize", "--sync", main);
  await orvu.clickClosing("Put back in the main window");
  await orvu.switchTo("main");
  await orvu.waitForText("Kept for later", '[aria-label="Research board"]');
  await expect.poll(async () => Number(await desktop.xdotool("getactivewindow"))).toBe(+main);
});

test("on the board a card drags, Ctrl and the wheel zoom, and a card's menu opens and closes from the keyboard", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": MAIN,
      "research/aaaa0001-note.md": card("aaaa0001", "note", "title: 'First'\n", "First."),
      "research/layout.json": JSON.stringify({
        version: 1,
        cards: { aaaa0001: { x: 40, y: 120 } },
        groups: [],
        view: { mode: "canvas", x: 0, y: 0, zoom: 1 },
      }),
    },
  });
  await showResearch(orvu);
  await orvu.waitForText("1 thing kept");
  const tile = () =>
    orvu.browser.execute(() => {
      const rect = document.querySelector("[data-card=aaaa0001]")!.getBoundingClientRect();
      return { x: Math.round(rect.x), y: Math.round(rect.y) };
    });
  const at = await tile();
  await orvu.browser.performActions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", x: at.x + 30, y: at.y + 20, duration: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", x: at.x + 130, y: at.y + 80, duration: 100 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
  await expect.poll(() => boardFile(orvu).cards.aaaa0001).toEqual({ x: 140, y: 180 });

  const zoom = () => orvu.text("[role=group][aria-label=Zoom]");
  expect(await zoom()).toContain("100%");
  // The driver's wheel carries no modifier keys, so the page gets the pinch's own event.
  await orvu.browser.execute(() => {
    const board = document.querySelector('[aria-label="Research board"]')!;
    const init = { deltaY: -200, ctrlKey: true, clientX: 600, clientY: 500, bubbles: true };
    board.dispatchEvent(new WheelEvent("wheel", { ...init, cancelable: true }));
  });
  await expect.poll(zoom).not.toContain("100%");

  await orvu.browser.execute(() =>
    document.querySelector<HTMLElement>("[data-card=aaaa0001]")!.focus(),
  );
  await orvu.press("Shift+F10");
  await orvu.waitForText("Remove", "[role=menu]");
  await orvu.press("Escape");
  await expect.poll(() => orvu.count("[role=menu]")).toBe(0);
  await expect
    .poll(() =>
      orvu.browser.execute(
        () => document.activeElement?.closest<HTMLElement>("[data-card]")?.dataset.card ?? null,
      ),
    )
    .toBe("aaaa0001");
  expect(orvu.pageErrors()).toEqual([]);
});
