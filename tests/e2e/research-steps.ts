/** Steps that the tests of the research board share. */
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Orvu } from "./harness/orvu";

/** A small red picture of 4 × 3 pixels, as a screenshot tool puts it on the clipboard. */
export const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAYAAAC09K7GAAAAEklEQVR4nGM4YaPxHxkzEBQAAJRRGgXZ7pF4AAAAAElFTkSuQmCC",
  "base64",
);

/** The texts of the project's card files, without their saved pages. */
export const cardFiles = (orvu: Orvu): string[] =>
  readdirSync(join(orvu.project, "research"))
    .filter((name) => name.endsWith(".md") && !name.endsWith(".page.md"))
    .map((name) => readFileSync(join(orvu.project, "research", name), "utf8"));

/** Shows the research board through the palette. */
export async function showResearch(orvu: Orvu): Promise<void> {
  await orvu.runFromPalette("Show research");
  await orvu.find('[aria-label="Research board"]');
}

/** Adds a note through the board's add menu, which opens on its first entry, "Note". */
export async function addNote(orvu: Orvu, text: string): Promise<void> {
  await orvu.click("Add a note, link, quote or file");
  await orvu.press("Enter");
  await orvu.fill("Note", text);
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText(text);
}

export interface Board {
  /** The first card, as the board sends it back to be saved: without what the core adds. */
  path: string;
  card: Record<string, unknown>;
  layout: { cards: Record<string, { x: number; y: number }> };
}

/** Reads the research space of the project, which has a card. */
export async function loadBoard(orvu: Orvu): Promise<Board> {
  const board = await orvu.call<{ cards: Record<string, unknown>[]; layout: Board["layout"] }>(
    "research_load",
    { project: orvu.project },
  );
  const { path, page, fileSize, ...card } = board.cards[0];
  void page;
  void fileSize;
  return { path: String(path), card, layout: board.layout };
}
