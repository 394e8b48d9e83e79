import { refreshSpelling } from "@/editor/spelling/layer";
import { spellProvider } from "@/editor/spelling/provider";
import { dictionaryFor, type SpellLanguage } from "@/latex/spelling/language";
import { settings } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function chosenLanguage({ session }: Workspace): SpellLanguage | null {
  const { spellcheck, spellLanguage } = settings.current;
  const main = session.rootText;
  if (!spellcheck || main === null) return null;
  return spellLanguage === "auto" ? dictionaryFor(main) : spellLanguage;
}

/** Keeps the project's dictionary in step with the settings and the main file's languages. */
function followLanguage(workspace: Workspace): void {
  $effect(() => {
    const language = chosenLanguage(workspace);
    const current = workspace.spelling;
    if ((current?.language ?? null) === language) return;
    current?.dispose();
    workspace.spelling = language && spellProvider(language);
    workspace.editor.broadcast(refreshSpelling.of(null));
  });
  $effect(() => () => workspace.spelling?.dispose());
}

/** Marks misspelled words while the user types. */
export default function spelling({ actions, projects }: App): void {
  projects.onOpen(followLanguage);
  actions.addForProject({
    spellcheck: {
      run: () => settings.toggle("spellcheck"),
      checked: () => settings.current.spellcheck,
      palette: () => ({
        label: settings.current.spellcheck ? "Turn off spell check" : "Turn on spell check",
      }),
    },
  });
}
