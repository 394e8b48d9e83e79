import { researchWindowService } from "@/bridge/research-window";
/** Hands the board back to the main window once every pending save has reached the disk. */
export async function putBack(flush: () => Promise<void>): Promise<void> {
  await flush();
  await researchWindowService.close();
}
