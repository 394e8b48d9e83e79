import { readStoredJson, readStoredText, storeJson } from "@/kit/storage";
import type { ActionId } from "./actions";
import { chordLabel } from "./chords";
import { defaultSettings, settingsFrom, type Settings } from "./schema";
import { chordOf } from "./shortcuts";

const KEY = "settings";

type Flag = { [K in keyof Settings]: Settings[K] extends boolean ? K : never }[keyof Settings];

/** Early versions kept three settings under keys of their own. */
function olderSettings() {
  return {
    theme: readStoredText("theme"),
    spellcheck: readStoredJson("spellcheck"),
    inlineRendering: readStoredJson("inline-rendering"),
  };
}

function readSettings(): Settings {
  const stored = readStoredJson(KEY);
  return settingsFrom(stored === undefined ? olderSettings() : stored);
}

/** The user's preferences, written at once and kept equal in both windows. */
export class SettingsStore {
  #current = $state(readSettings());

  constructor() {
    globalThis.window?.addEventListener("storage", (event) => {
      if (event.key === KEY) this.#current = readSettings();
    });
  }

  /** A view that reads a member follows that member's changes. */
  get current(): Readonly<Settings> {
    return this.#current;
  }

  update<K extends keyof Settings>(key: K, value: Settings[K]): void {
    this.#current[key] = value;
    storeJson(KEY, this.#current);
  }

  toggle(key: Flag): void {
    this.update(key, !this.#current[key]);
  }

  reset(key: keyof Settings): void {
    this.update(key, defaultSettings()[key]);
  }
}

export const settings = new SettingsStore();

/** The chord of an action as it is shown ("Ctrl+K"), or null when it has none. */
export function keysOf(id: ActionId): string | null {
  const chord = chordOf(id, settings.current.shortcuts);
  return chord && chordLabel(chord);
}

/** A tooltip with the action's chord: "Hide sidebar (Ctrl+Alt+S)". */
export function titleWithKeys(title: string, id: ActionId): string {
  const keys = keysOf(id);
  return keys ? `${title} (${keys})` : title;
}
