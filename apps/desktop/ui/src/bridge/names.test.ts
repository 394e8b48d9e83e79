import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";

// The pages reach the core only by name, so a command or event renamed on one side alone fails
// only when someone happens to use it. These tests read both sides' sources and compare the names.

const desktop = new URL("../../../", import.meta.url);

function sources(folder: string, extensions: string[]): Map<string, string> {
  const root = new URL(folder, desktop);
  const texts = new Map<string, string>();
  for (const entry of readdirSync(root, { recursive: true, encoding: "utf8" })) {
    const isTest = /[._]test\.|\/testing\//.test(entry) || entry.startsWith("testing/");
    if (isTest || !extensions.some((extension) => entry.endsWith(extension))) continue;
    texts.set(`${folder}${entry}`, readFileSync(new URL(entry, root), "utf8"));
  }
  return texts;
}

function matches(texts: Map<string, string>, pattern: RegExp): Set<string> {
  const found = new Set<string>();
  for (const text of texts.values()) {
    for (const match of text.matchAll(pattern)) found.add(match[1]);
  }
  return found;
}

const core = new Map([
  ...sources("commands/", [".cpp"]),
  ...sources("shell/", [".cpp"]),
  ["main.cpp", readFileSync(new URL("main.cpp", desktop), "utf8")],
]);
const pages = sources("ui/src/", [".ts", ".svelte"]);

const typeArguments = String.raw`(?:<(?:[^<>]|<[^<>]*>)*>)?`;
const literal = String.raw`\(\s*"([^"]+)"`;
/** The functions that post a command, and the bridge's own helpers that pass a name on to them. */
const posters = ["call", "callForBytes", "callWithBytes", "git", "copyInto", "install"];
const calledAs = (names: string[]) =>
  new RegExp(String.raw`\b(?:${names.join("|")})${typeArguments}${literal}`, "g");

const registered = matches(core, /\.(?:a?sync)\(\s*"([^"]+)"/g);

/** `NAME` of every `const NAME = "text"` in the pages, so an event may be named by a constant. */
const constants = new Map<string, string>();
for (const text of pages.values()) {
  for (const [, name, value] of text.matchAll(/\bconst ([A-Z][A-Z_]+) = "([^"]+)"/g)) {
    constants.set(name, value);
  }
}

function eventNames(functions: string[], position: "first" | "second"): Set<string> {
  const skip = position === "second" ? String.raw`[^,()]+,\s*` : "";
  const pattern = new RegExp(
    String.raw`\b(?:${functions.join("|")})${typeArguments}\(\s*${skip}("[^"]+"|[A-Z][A-Z_]+\b)`,
    "g",
  );
  const names = new Set<string>();
  for (const found of matches(pages, pattern)) {
    names.add(found.startsWith('"') ? found.slice(1, -1) : (constants.get(found) ?? found));
  }
  return names;
}

describe("the names the pages use", () => {
  test("every command the pages call is registered in the core", () => {
    const called = matches(pages, calledAs(posters));
    expect(called.size).toBeGreaterThan(100);
    expect([...called].filter((name) => !registered.has(name))).toEqual([]);
  });

  test("a command is posted only by its literal name or through a known helper", () => {
    // A new helper that takes the name as a parameter would hide its commands from the test
    // above; it belongs in `posters`.
    const indirect: string[] = [];
    for (const [file, text] of pages) {
      const pattern = new RegExp(
        String.raw`\b(call|callForBytes|callWithBytes)${typeArguments}\(\s*([a-z]\w*)\s*,`,
        "g",
      );
      for (const [, poster, argument] of text.matchAll(pattern)) {
        indirect.push(`${file}: ${poster}(${argument}`);
      }
    }
    expect(indirect.sort()).toEqual([
      "ui/src/bridge/events.ts: call(command",
      "ui/src/bridge/files.ts: callWithBytes(command",
      "ui/src/bridge/git.ts: call(name",
      "ui/src/bridge/toolchain.ts: call(command",
    ]);
  });

  test("every event the pages listen for is sent by the core or by a page", () => {
    const heard = eventNames(["listen", "listenDuring", "takeOver", "subscribe"], "first");
    const sentByCore = matches(core, /"([a-z-]+:\/\/[a-z-]+)"/g);
    const sentByPages = new Set([
      ...eventNames(["emit"], "first"),
      ...eventNames(["emitTo"], "second"),
    ]);
    expect(heard.size).toBeGreaterThan(10);
    const unsent = [...heard].filter((name) => !sentByCore.has(name) && !sentByPages.has(name));
    expect(unsent).toEqual([]);
  });
});
