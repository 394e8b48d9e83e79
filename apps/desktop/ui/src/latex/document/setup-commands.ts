// The commands that set a document up: class, packages, language and counters.
import { nameSet } from "../scan/characters";
import { loadedBy } from "../scan/document";
import { readKeyValues, valueOf } from "../scan/lists";
import type { Command } from "../scan/scanner";
import { numberOf } from "./condition-tests";
import { handle, type Handlers, type Reading } from "./reading";

const BOOK_CLASSES = nameSet("book report scrbook scrreprt memoir thesis amsbook tufte-book");

function loadClass(reading: Reading, { args }: Command): void {
  // A subfile names a class of its own, which the main document ignores.
  if (reading.hasClass) return;
  reading.hasClass = true;
  if (BOOK_CLASSES.has(args[0].code.trim())) reading.counters.becomeBook();
}

function loadPackages(reading: Reading, command: Command): void {
  const options = readKeyValues(command.options[0]?.code ?? "");
  for (const { name } of loadedBy(command)) {
    const keys = reading.packages.get(name) ?? new Set<string>();
    for (const { key } of options) keys.add(key);
    reading.packages.set(name, keys);
    const language = name === "babel" && (valueOf(options, "main") ?? options.at(-1)?.key);
    if (language)
      reading.expander.language = /german|austrian|swiss/.test(reading.title(language))
        ? "de"
        : "en";
  }
}

function tieCounters(reading: Reading, { name, star, args }: Command): void {
  const [counter, parent] = args.map((argument) => argument.code.trim());
  reading.counters[name === "counterwithout" ? "without" : "within"](counter, parent, !star);
  if (!star) reading.expander.macros.delete(`the${counter}`);
}

function changeCounter(reading: Reading, { name, args }: Command): void {
  const counter = args[0].code.trim();
  const value = numberOf(reading, args[1].code);
  if (value !== null)
    reading.counters.set(
      counter,
      value + (name === "setcounter" ? 0 : reading.counters.get(counter)),
    );
}

export const SETUP_HANDLERS: Handlers = [
  ...handle("documentclass", "om", loadClass),
  ...handle("usepackage RequirePackage", "om", loadPackages),
  ...handle("setdefaultlanguage setmainlanguage", "om", (reading, { args }) => {
    reading.expander.language = reading.title(args[0].code).includes("german") ? "de" : "en";
  }),
  ...handle("numberwithin counterwithin counterwithout", "omm", tieCounters),
  ...handle("setcounter addtocounter", "mt", changeCounter),
  ...handle("stepcounter refstepcounter", "m", (reading, { args }) =>
    reading.counters.step(args[0].code.trim()),
  ),
];
