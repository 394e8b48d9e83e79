import { researchWindowService } from "@/bridge/research-window";
import type { ResearchStore } from "@/research/store.svelte";

/** Hands the board back to the main window once every pending save has reached the disk. */
export async function putBack(store: ResearchStore): Promise<void> {
  await store.flush();
  await researchWindowService.close();
}
