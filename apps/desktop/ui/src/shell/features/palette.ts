import type { App } from "../app.svelte";
import { paletteEntries } from "../palette/entries";
import Palette from "../palette/Palette.svelte";
import { fileEntries, sectionEntries } from "../palette/places";

export default function palette(app: App): void {
  app.palette.push(
    { place: "last", entries: sectionEntries },
    { place: "last", entries: fileEntries },
  );
  app.actions.addForProject({
    palette: {
      // Not loaded on demand: the letters typed right after the chord must not reach the editor.
      run: (workspace) =>
        workspace.dialogs.open(async () => ({ default: Palette }), {
          get items() {
            return paletteEntries(app.actions, app.palette, workspace);
          },
        }),
    },
  });
}
