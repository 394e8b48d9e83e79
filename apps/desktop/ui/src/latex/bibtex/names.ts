import { nameSet } from "../scan/characters";
import { splitList, splitParts } from "../scan/lists";
import { cleanBibText } from "./values";

const AND = /\sand(?=\s)/y;
const WORD_GAP = /[\s~]/y;
const PARTICLES = nameSet("von van der de la du di da den ter zu");

/** The names of an `author` or `editor` field, each as written. */
export function splitNames(field: string): string[] {
  return splitList(field, AND);
}

export interface PersonName {
  given: string;
  family: string;
}

/** Reads "Berg, Jan", "Berg, Jr., Jan", "Jan van der Berg" or "{An Institute}". */
export function readName(name: string): PersonName {
  const parts = splitParts(name, ",");
  if (parts.length > 1) {
    return {
      given: cleanBibText(parts[parts.length - 1].text),
      family: cleanBibText(parts[0].text),
    };
  }
  const words = splitList(name, WORD_GAP);
  let start = Math.max(0, words.length - 1);
  while (start > 1 && PARTICLES.has(words[start - 1].toLowerCase())) start--;
  return {
    given: cleanBibText(words.slice(0, start).join(" ")),
    family: cleanBibText(words.slice(start).join(" ")),
  };
}

export function familyName(name: string): string {
  return readName(name).family;
}
