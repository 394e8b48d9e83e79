/** Steps that the tests of the research board share. */
import type { Orvu } from "./harness/orvu";
import { waitFor } from "./harness/wait";

const PALETTE = '[placeholder="Search actions, sections and files"]';

/** Opens the palette and types `text`; keys pressed before the window has started are lost. */
export async function searchPalette(orvu: Orvu, text: string): Promise<void> {
  await waitFor("the palette", async () => {
    await orvu.press("Ctrl+K");
    return waitFor("the palette to open", () => orvu.count(PALETTE), 3000).catch(() => false);
  });
  await orvu.type(text);
}

/** Shows the research board through the palette. */
export async function showResearch(orvu: Orvu): Promise<void> {
  await searchPalette(orvu, "Show research");
  await orvu.press("Enter");
  await orvu.find('[aria-label="Research board"]');
}
