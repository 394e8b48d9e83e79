import { expect, test } from "vitest";
import { ACTIONS } from "./actions";
import { accelerator, chordFromEvent, chordLabel, type KeyPress } from "./chords";
import { assign, conflict, match, resetOne } from "./shortcuts";

function press(held: string, code: string, key: string): KeyPress {
  const holds = (modifier: string) => held.split("+").includes(modifier);
  const [ctrlKey, altKey, shiftKey] = ["Ctrl", "Alt", "Shift"].map(holds);
  return { code, key, ctrlKey, altKey, shiftKey, getModifierState: holds };
}

test.each([
  ["Ctrl+Shift", "ArrowUp", "ArrowUp", ["Mod+Shift+ArrowUp"]],
  ["Shift", "F12", "F12", ["Shift+F12"]],
  ["Shift", "Enter", "Enter", []],
  ["Alt", "NumpadEnter", "Enter", ["Alt+Enter"]],
  ["Alt", "KeyS", "s", []],
  ["Ctrl", "ControlLeft", "Control", []],
  ["Ctrl+Shift", "KeyS", "S", ["Mod+Shift+S"]],
  ["Ctrl+Shift", "Digit1", "!", ["Mod+!"]],
  ["Ctrl+Shift", "Equal", "+", ["Mod++"]],
  ["Ctrl", "KeyY", "z", ["Mod+Z"]],
  ["Ctrl", "Minus", "ß", ["Mod+ß"]],
  ["Ctrl", "KeyC", "с", ["Mod+С", "Mod+C"]],
  ["Ctrl+Alt+AltGraph", "KeyQ", "@", []],
  ["Ctrl+Alt+AltGraph", "KeyN", "n", ["Mod+Alt+N"]],
])("%s with the key %s giving %s is %j", (held, code, key, chords) => {
  expect(chordFromEvent(press(held, code, key))).toEqual({
    candidates: chords,
    preferred: chords.at(-1) ?? null,
  });
});

test("a press finds its action on any layout, and a reserved chord runs none", () => {
  expect(match(press("Ctrl", "KeyB", "и"), {})?.action).toBe("bold");
  expect(match(press("Ctrl", "KeyB", "b"), { bold: null })).toBeNull();
  expect(match(press("Ctrl", "KeyC", "с"), { bold: "Mod+C" })).toEqual({
    chord: "Mod+C",
    action: null,
  });
});

test("no default chord is taken twice or reserved", () => {
  expect(ACTIONS.filter(({ id, chord }) => chord && conflict(id, chord, {}))).toEqual([]);
  expect(conflict("italic", "Mod+B", {})).toMatchObject({ kind: "action", id: "bold" });
  expect(conflict("italic", "Mod+Z", {})).toMatchObject({ kind: "reserved", label: "Undo" });
});

test("a chord has one holder, and only differences from the defaults are kept", () => {
  const stolen = assign("italic", "Mod+B", {});
  expect(stolen).toEqual({ bold: null, italic: "Mod+B" });
  expect(resetOne("bold", stolen)).toEqual({ italic: null });
  expect(resetOne("bold", assign("italic", "Mod+I", stolen))).toEqual({});
  expect(assign("unknown", "Mod+B", stolen)).toBe(stolen);
});

test.each([
  ["Mod+Shift+ArrowUp", "Ctrl+Shift+Up", "Control+Shift+ArrowUp"],
  ["Mod+Shift+K", "Ctrl+Shift+K", "Control+Shift+KeyK"],
  ["Mod++", "Ctrl++", "Control+Shift+Equal"],
  ["Mod+Alt+\\", "Ctrl+Alt+\\", "Control+Alt+Backslash"],
  ["Mod+!", "Ctrl+!", null],
  ["Shift+F9", "Shift+F9", null],
])("%s is shown as %s and is the system-wide shortcut %s", (chord, label, system) => {
  expect([chordLabel(chord), accelerator(chord)]).toEqual([label, system]);
});
