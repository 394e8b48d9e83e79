import { takeViewEnding } from "@/bridge/window";
import { notices } from "@/kit/notices.svelte";

const ENDINGS = {
  crashed: "This window stopped unexpectedly, so Orvu started it again.",
  memory: "This window ran out of memory, so Orvu started it again.",
};

/** Tells the user why the window's page started again, if it did. Text on disk is untouched,
 * but typing of the last moments before an autosave is gone. */
export async function tellOfViewEnding(): Promise<void> {
  const ending = await takeViewEnding().catch(() => null);
  if (ending) notices.hint(`${ENDINGS[ending]} All saved text is here.`);
}
