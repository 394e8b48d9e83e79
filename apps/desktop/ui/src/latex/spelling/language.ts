/** Which English dictionary a document asks for through its class, packages or languages. */

export type SpellLanguage = "en-US" | "en-GB";

const BRITISH = new Set(["british", "ukenglish", "en-gb", "english-gb", "uk"]);
const AMERICAN = new Set(["american", "usenglish", "english", "en-us", "en", "us"]);
const OTHER = new Set(
  "german ngerman austrian naustrian swissgerman french francais spanish italian dutch portuguese brazil polish russian".split(
    " ",
  ),
);

const OPTION_LISTS = [
  /\\(?:usepackage|documentclass)\s*\[([^\]]*)\]/g,
  /\\set(?:default|main)language\s*(?:\[([^\]]*)\])?\s*\{([^}]*)\}/g,
];

function optionValues(preamble: string): string[] {
  const found: { at: number; lists: string[] }[] = [];
  for (const pattern of OPTION_LISTS) {
    for (const match of preamble.matchAll(pattern)) {
      found.push({ at: match.index, lists: match.slice(1).filter((list) => list !== undefined) });
    }
  }
  return found
    .sort((a, b) => a.at - b.at)
    .flatMap(({ lists }) => lists.flatMap((list) => list.split(",")))
    .map((value) =>
      value
        .trim()
        .replace(/^(?:main|variant)\s*=\s*/, "")
        .toLowerCase(),
    );
}

/** The dictionary for a main file's text: null for a document in another language. */
export function dictionaryFor(mainText: string): SpellLanguage | null {
  const begin = mainText.indexOf("\\begin{document}");
  const preamble = begin === -1 ? mainText : mainText.slice(0, begin);
  let choice: SpellLanguage | null | undefined;
  for (const value of optionValues(preamble)) {
    if (BRITISH.has(value)) choice = "en-GB";
    else if (AMERICAN.has(value))
      choice = value === "english" && choice === "en-GB" ? choice : "en-US";
    else if (OTHER.has(value)) choice = null;
  }
  return choice === undefined ? "en-US" : choice;
}
