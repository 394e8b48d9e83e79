/**
 * A chord is a text such as "Mod+Shift+R": the modifiers in the order Mod, Alt, Shift, then the
 * key. "Mod" is the Ctrl key. Shift is written only with letters and named keys; for any other
 * character the shifted character is the key ("Mod+!").
 */
import usKeyboard from "./us-keyboard.json";

interface Chord {
  mod: boolean;
  alt: boolean;
  shift: boolean;
  key: string;
}

export type KeyPress = Pick<
  KeyboardEvent,
  "key" | "code" | "ctrlKey" | "altKey" | "shiftKey" | "getModifierState"
>;

/** The plain and the shifted character of each physical key that isn't a letter. */
const US_CHARACTERS: Partial<Record<string, string[]>> = usKeyboard;

const NAMED_KEY_LABELS: Partial<Record<string, string>> = {
  Enter: "Enter",
  Tab: "Tab",
  Space: "Space",
  Backspace: "Backspace",
  Delete: "Delete",
  Escape: "Esc",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
  Home: "Home",
  End: "End",
  PageUp: "Page Up",
  PageDown: "Page Down",
};

const isFunctionKey = (key: string) => /^F([1-9]|1\d|2[0-4])$/.test(key);
const isNamedKey = (key: string) => Object.hasOwn(NAMED_KEY_LABELS, key) || isFunctionKey(key);
const isLetter = (key: string) => /^\p{L}$/u.test(key);
const isOneCharacter = (key: string) => /^.$/su.test(key);
const isLatin = (key: string) => /^[\p{sc=Latin}\p{sc=Common}]+$/u.test(key);

function parse(chord: string): Chord {
  const key = chord.replace(/^(?:(?:Mod|Ctrl|Alt|Shift)\+)*/, "");
  const held = chord.slice(0, chord.length - key.length).split("+");
  const mod = held.includes("Mod") || held.includes("Ctrl");
  return { mod, alt: held.includes("Alt"), shift: held.includes("Shift"), key };
}

function format({ mod, alt, shift, key }: Chord, modName = "Mod"): string {
  return [mod && modName, alt && "Alt", shift && "Shift", key].filter(Boolean).join("+");
}

function usCharacter(code: string, shift: boolean): string | undefined {
  return /^Key([A-Z])$/.exec(code)?.[1] ?? US_CHARACTERS[code]?.[shift ? 1 : 0];
}

function withCharacter(held: Omit<Chord, "key">, character: string): string {
  if (character === " ") return format({ ...held, key: "Space" });
  const upper = character.toUpperCase();
  const key = isOneCharacter(upper) ? upper : character;
  return format({ ...held, shift: held.shift && isLetter(key), key });
}

/** Some layouts report AltGr as Ctrl and Alt; what it types is text. */
function typesWithAltGr(press: KeyPress): boolean {
  if (!press.ctrlKey || !press.altKey || !press.getModifierState("AltGraph")) return false;
  const onUsKeyboard = [false, true].map((shift) => usCharacter(press.code, shift)?.toLowerCase());
  return isOneCharacter(press.key) && !onUsKeyboard.includes(press.key.toLowerCase());
}

/**
 * The chords that a key press may mean, in the order to try them, and the one to record when the
 * user chooses a shortcut. On a layout without Latin letters the key also counts as its US twin.
 */
export function chordFromEvent(press: KeyPress): {
  candidates: string[];
  preferred: string | null;
} {
  const candidates = [...new Set(candidatesOf(press))];
  const preferred = candidates.find((chord) => isLatin(parse(chord).key)) ?? candidates.at(0);
  return { candidates, preferred: preferred ?? null };
}

function candidatesOf(press: KeyPress): string[] {
  if (typesWithAltGr(press)) return [];
  const held = { mod: press.ctrlKey, alt: press.altKey, shift: press.shiftKey };
  const named = press.code === "NumpadEnter" ? "Enter" : press.code;
  if (isNamedKey(named)) {
    return held.mod || held.alt || isFunctionKey(named) ? [format({ ...held, key: named })] : [];
  }
  if (!held.mod) return [];
  const printable = isOneCharacter(press.key) && !/[\p{Cc}\uF700-\uF8FF]/u.test(press.key);
  const base = printable ? [withCharacter(held, press.key)] : [];
  if (printable && isLatin(press.key)) return base;
  const twin = usCharacter(press.code, held.shift);
  return twin ? [...base, withCharacter(held, twin)] : base;
}

/** "Mod+Shift+ArrowUp" reads "Ctrl+Shift+Up". */
export function chordLabel(chord: string): string {
  const parts = parse(chord);
  return format({ ...parts, key: NAMED_KEY_LABELS[parts.key] ?? parts.key }, "Ctrl");
}

/** Turns a stored chord that names a physical key ("Mod+KeyK") into one with its character. */
export function normalise(chord: string): string {
  const parts = parse(chord);
  const character = usCharacter(parts.key, parts.shift);
  return character ? withCharacter(parts, character) : chord;
}

function physicalKey(key: string): string | undefined {
  if (/^[A-Z]$/.test(key)) return `Key${key}`;
  if (/^\d$/.test(key)) return `Digit${key}`;
  if (isNamedKey(key)) return key;
  return Object.keys(US_CHARACTERS).find(
    (code) => !/^(Digit|Intl)/.test(code) && US_CHARACTERS[code]?.includes(key),
  );
}

/** The chord as a system-wide shortcut ("Control+Shift+KeyK"); null when it can't be one. */
export function accelerator(chord: string): string | null {
  const parts = parse(chord);
  const code = physicalKey(parts.key);
  if (!code || !(parts.mod || parts.alt)) return null;
  const shift = parts.shift || US_CHARACTERS[code]?.[1] === parts.key;
  return format({ ...parts, shift, key: code }, "Control");
}
