const WORD_LIKE_NAME = /^(\p{Lu}\p{Ll}*|\p{Ll}{1,3})$/u;

/** A group name as the board shows it: plain punctuation, sentence case, at most 60 characters. */
export function cleanProposalName(raw: string): string {
  let name = raw
    .replace(/[—–]/g, ", ")
    .replace(/…/g, "...")
    .replace(/[;*_`#“”"]/g, "")
    .replace(/\s+/g, " ")
    .replace(/ ([,.:!?])/g, "$1")
    .replace(/,{2,}/g, ",")
    .trim()
    .replace(/[.,:!?]+$/, "")
    .trim();
  const words = name.split(" ");
  if (words.length > 1 && words.every((word) => WORD_LIKE_NAME.test(word))) {
    name = [words[0], ...words.slice(1).map((word) => word.toLocaleLowerCase())].join(" ");
  }
  if (/^\p{Ll}{2}/u.test(name)) name = name.charAt(0).toLocaleUpperCase() + name.slice(1);
  if (name.length > 60) {
    const cut = name.slice(0, 60);
    const blank = cut.lastIndexOf(" ");
    name = `${blank > 0 ? cut.slice(0, blank) : cut}...`;
  }
  return name;
}
