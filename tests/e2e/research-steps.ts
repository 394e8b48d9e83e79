/** Steps that the tests of the research board share. */
import type { Orvu } from "./harness/orvu";

/** Shows the research board through the palette. */
export async function showResearch(orvu: Orvu): Promise<void> {
  await orvu.runFromPalette("Show research");
  await orvu.find('[aria-label="Research board"]');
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
