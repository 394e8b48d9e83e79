import type { ActionId } from "@/settings/actions";
import { chordFromEvent, chordLabel, type KeyPress } from "@/settings/chords";
import { assign, conflict, type Shortcuts } from "@/settings/shortcuts";

export interface RowNotice {
  text: string;
  error: boolean;
}

/** What a key press does while the chord of `id` is being recorded. */
export type Recorded =
  /** Recording ends and nothing changes. */
  | { kind: "stop" }
  /** The press means no chord, such as a lone modifier: keep listening. */
  | { kind: "ignored" }
  /** The chord is refused; recording goes on. */
  | { kind: "refused"; notice: RowNotice }
  | { kind: "assigned"; shortcuts: Shortcuts; notice: RowNotice | null };

export function recordPress(id: ActionId, press: KeyPress, shortcuts: Shortcuts): Recorded {
  if (press.key === "Escape") return { kind: "stop" };
  if (press.key === "Backspace" || press.key === "Delete") {
    const notice = { text: "No shortcut. Run it from the command palette.", error: false };
    return { kind: "assigned", shortcuts: assign(id, null, shortcuts), notice };
  }
  const chord = chordFromEvent(press).preferred;
  if (!chord) return { kind: "ignored" };
  const taken = conflict(id, chord, shortcuts);
  if (taken?.kind === "reserved") {
    const text = `${chordLabel(chord)} is ${taken.label}. Pick another combination.`;
    return { kind: "refused", notice: { text, error: true } };
  }
  const notice = taken && {
    text: `Moved from ${taken.label}, which now has no shortcut.`,
    error: false,
  };
  return { kind: "assigned", shortcuts: assign(id, chord, shortcuts), notice };
}
