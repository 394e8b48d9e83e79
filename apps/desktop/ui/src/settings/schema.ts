import { clamp } from "@/kit/numbers";
import { membersOf } from "@/latex/json-members";
import { normalise } from "./chords";
import type { EditorMode } from "./editor-modes";
import type { Shortcuts } from "./shortcuts";

export type Theme = "system" | "light" | "dark";
export type EditorWidth = "narrow" | "normal" | "wide";

export interface LibraryRef {
  type: "user" | "group";
  id: number;
}

export const LIMITS = {
  editorFontSize: { min: 12, max: 22, step: 0.5 },
  editorLineHeight: { min: 1.3, max: 2.4, step: 0.05 },
  buildDelay: { min: 0, max: 2000, step: 50 },
};

/** The width of the text column in pixels. */
export const EDITOR_WIDTHS: Record<EditorWidth, number> = { narrow: 540, normal: 600, wide: 760 };

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

function choice<const T>(value: unknown, choices: readonly T[], fallback: T): T {
  return choices.find((candidate) => candidate === value) ?? fallback;
}

function finite(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function limited(value: unknown, limits: { min: number; max: number }, fallback: number): number {
  return clamp(finite(value) ?? fallback, limits.min, limits.max);
}

function shortcutsFrom(value: unknown): Shortcuts {
  const chords = new Map<string, string | null>();
  for (const [id, chord] of Object.entries(membersOf(value))) {
    if (chord === null || typeof chord === "string") chords.set(id, chord && normalise(chord));
  }
  const ofOldName = chords.get("source");
  chords.delete("source");
  if (ofOldName !== undefined && !chords.has("editor-mode-next")) {
    chords.set("editor-mode-next", ofOldName);
  }
  return Object.fromEntries(chords);
}

function guideFrom(value: unknown): { dir: string; fingerprint: string } | null {
  const { dir, fingerprint } = membersOf(value);
  return typeof dir === "string" && typeof fingerprint === "string" ? { dir, fingerprint } : null;
}

function libraryFrom(value: unknown): LibraryRef | null {
  const { type, id } = membersOf(value);
  if (typeof id !== "number" || !Number.isSafeInteger(id)) return null;
  return type === "user" || type === "group" ? { type, id } : null;
}

/** The settings in `value`, whatever it is: each missing or invalid member takes its default. */
export function settingsFrom(value: unknown) {
  const stored = membersOf(value);
  const olderMode = stored.inlineRendering === false ? "source" : "blocks";
  return {
    theme: choice<Theme>(stored.theme, ["system", "light", "dark"], "system"),
    reopenLastProject: flag(stored.reopenLastProject, true),
    autosave: flag(stored.autosave, true),
    editorFontSize: limited(stored.editorFontSize, LIMITS.editorFontSize, 15.5),
    editorLineHeight: limited(stored.editorLineHeight, LIMITS.editorLineHeight, 1.85),
    editorWidth: choice<EditorWidth>(stored.editorWidth, ["narrow", "normal", "wide"], "normal"),
    dimParagraphs: flag(stored.dimParagraphs ?? stored.focusByDefault, true),
    fadeWhileTyping: flag(stored.fadeWhileTyping, true),
    editorMode: choice<EditorMode>(stored.editorMode, ["source", "blocks", "visual"], olderMode),
    includedFiles: choice(stored.includedFiles, ["inPlace", "cards"], "inPlace"),
    spellcheck: flag(stored.spellcheck, true),
    spellLanguage: choice(stored.spellLanguage, ["auto", "en-US", "en-GB"], "auto"),
    buildWhileTyping: flag(stored.buildWhileTyping, true),
    buildDelay: limited(stored.buildDelay, LIMITS.buildDelay, 150),
    shortcuts: shortcutsFrom(stored.shortcuts),
    guideOffered: flag(stored.guideOffered, false),
    guide: guideFrom(stored.guide),
    checkForUpdates: flag(stored.checkForUpdates, true),
    updatesCheckedAt: finite(stored.updatesCheckedAt),
    fetchPreviews: flag(stored.fetchPreviews, true),
    captureAnywhere: flag(stored.captureAnywhere, true),
    zoteroLibrary: libraryFrom(stored.zoteroLibrary),
    zoteroUploadFiles: flag(stored.zoteroUploadFiles, true),
  };
}

export type Settings = ReturnType<typeof settingsFrom>;

export const defaultSettings = (): Settings => settingsFrom({});
