import type { App } from "../app.svelte";
import type { PaletteEntry } from "../palette/ranking";
import { view } from "../views/view";
import { reportSaveFailure } from "../workspace/close-check";
import SaveBanners from "../workspace/SaveBanners.svelte";
import { keepMissingFile } from "../workspace/missing-files";
import type { Workspace } from "../workspace/workspace.svelte";

async function saveAll({ session }: Workspace): Promise<void> {
  await session.saver.save();
  if (session.saver.error) await reportSaveFailure(session);
}

function missingFileEntries({ session }: Workspace): PaletteEntry[] {
  return session.buffers.missing.flatMap((path) => {
    const keep: PaletteEntry = {
      id: `keep:${path}`,
      group: "Run",
      label: `Keep ${path}`,
      detail: "Save it again from Orvu",
      run: () => keepMissingFile(session, path),
    };
    const close: PaletteEntry = {
      id: `close:${path}`,
      group: "Run",
      label: `Close ${path}`,
      detail: "Moved or deleted outside Orvu",
      run: () => session.close(path),
    };
    return session.canClose(path) ? [keep, close] : [keep];
  });
}

export default function saving({ actions, palette, slots }: App): void {
  actions.addForProject({
    save: {
      run: saveAll,
      palette({ session }) {
        const unsaved = session.buffers.dirtyPaths.length;
        return unsaved > 0 ? { detail: `${unsaved} unsaved` } : {};
      },
    },
  });
  palette.push({ place: "first", entries: missingFileEntries });
  slots.banners.push(({ session }) => view(SaveBanners, { session }));
}
