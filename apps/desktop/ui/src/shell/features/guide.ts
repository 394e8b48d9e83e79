import type { App } from "../app.svelte";
import { openGuide } from "../guide/open-guide";

export default function guide(app: App): void {
  let running: Promise<void> | null = null;
  app.actions.add({
    guide: { run: () => (running ??= openGuide(app.projects).finally(() => (running = null))) },
  });
}
