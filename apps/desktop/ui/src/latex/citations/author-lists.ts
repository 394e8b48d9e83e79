import { type PersonName, readName } from "../bibtex/names";

type NameForm = (name: PersonName, index: number) => string;

interface ListStyle {
  form: NameForm;
  /** Between two names, and before the last of more. */
  two: string;
  last: string;
}

function initials(given: string, dot: string, joiner: string): string {
  const initial = (part: string) => /\p{L}/u.exec(part)?.[0].toUpperCase().concat(dot) ?? [];
  // "D.E." is two given names, though no blank parts them.
  const words = given
    .split(/[\s.]+(?!-)/)
    .map((word) => word.split("-").flatMap(initial).join("-"));
  return words.filter(Boolean).join(joiner);
}

const pair = (first: string, separator: string, second: string) =>
  first && second ? first + separator + second : first + second;

const full = ({ given, family }: PersonName) => pair(given, " ", family);
const firstInverted: NameForm = (name, index) =>
  index === 0 ? pair(name.family, ", ", name.given) : full(name);
const initialsAfter =
  (separator: string, dot: string, joiner: string): NameForm =>
  ({ given, family }) =>
    pair(family, separator, initials(given, dot, joiner));
const initialsFirst: NameForm = ({ given, family }) => pair(initials(given, ".", " "), " ", family);

const FULL_NAMES: ListStyle = { form: full, two: " and ", last: ", and " };
const CHICAGO: ListStyle = { form: firstInverted, two: ", and ", last: ", and " };

const LIST_STYLES: Partial<Record<string, ListStyle>> = {
  apa: { form: initialsAfter(", ", ".", " "), two: ", & ", last: ", & " },
  harvard: { form: initialsAfter(", ", ".", ""), two: " and ", last: " and " },
  nature: { form: initialsAfter(", ", ".", " "), two: " & ", last: " & " },
  ieee: { ...FULL_NAMES, form: initialsFirst },
  vancouver: { form: initialsAfter(" ", "", ""), two: ", ", last: ", " },
  authoryear: { ...FULL_NAMES, form: firstInverted },
  "chicago-authordate": CHICAGO,
  "chicago-notes": CHICAGO,
  mla: CHICAGO,
};

/** The authors as the reference list of a family prints them; in full for any other `familyId`. */
export function authorList(authors: readonly string[], familyId = ""): string {
  const { form, two, last } = LIST_STYLES[familyId] ?? FULL_NAMES;
  const names = authors.map((author, index) => form(readName(author), index));
  if (names.length > 1 && authors.at(-1) === "others")
    return `${names.slice(0, -1).join(", ")} et al.`;
  if (names.length <= 2) return names.join(two);
  if (familyId === "mla") return `${names[0]}, et al`;
  return names.slice(0, -1).join(", ") + last + names[names.length - 1];
}
