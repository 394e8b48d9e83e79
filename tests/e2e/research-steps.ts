/** Steps that the tests of the research board share. */
import type { Orvu } from "./harness/orvu";

/** Shows the research board through the palette. */
export async function showResearch(orvu: Orvu): Promise<void> {
  await orvu.runFromPalette("Show research");
  await orvu.find('[aria-label="Research board"]');
}
