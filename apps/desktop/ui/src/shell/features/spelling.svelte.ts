import { refreshSpelling } from "@/editor/spelling/layer";
import { spellProvider } from "@/editor/spelling/provider";
import { dictionaryFor, type SpellLanguage } from "@/latex/spelling/language";
import { settings } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

/** The preamble names the languages; it is read again once typing pauses, not at every key. */
const LANGUAGE_DELAY_MS = 500;

/** The open main file's text, as it stood when typing last paused. */
function settledMainText({ session }: Workspace): () => string | null {
  const texts = session.sources.settled(LANGUAGE_DELAY_MS, (path) => path === session.project.root);
  return () => {
    const { root } = session.project;
    return root !== null && session.buffers.get(root) ? (texts().get(root) ?? null) : null;
  };
}

function chosenLanguage(main: string | null): SpellLanguage | null {
  const { spellcheck, spellLanguage } = settings.current;
  if (!spellcheck || main === null) return null;
  return spellLanguage === "auto" ? dictionaryFor(main) : spellLanguage;
}

/** Keeps the project's dictionary in step with the settings and the main file's languages. */
function followLanguage(workspace: Workspace): void {
  const mainText = settledMainText(workspace);
  $effect(() => {
    const language = chosenLanguage(mainText());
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
