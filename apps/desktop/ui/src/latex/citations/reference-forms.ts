// How each family lays out an entry of the reference list. Every piece brings the punctuation that
// belongs to it, so a missing field leaves no gap.

import { endsSentence, italic, type Piece, STOP } from "./rich-text";

/** An entry's fields, ready to print. */
export interface Work {
  authors: string;
  year: string;
  title: string;
  container: string;
  volume: string;
  pages: string;
  publisher: string;
  /** A chapter or conference paper rather than a journal article. */
  collected: boolean;
}

export interface ReferenceForm {
  /** For a work that stands by itself. */
  book(work: Work): Piece;
  /** For a work inside a journal or collection. */
  part(work: Work): Piece;
}

export const NO_DATE = "n.d.";

const around = (before: string, value: string, after = "") => value && before + value + after;
const sentence = (value: string): Piece => value && [value, STOP, " "];
const italicSentence = (value: string): Piece => value && [italic(value), STOP, " "];
const listed = (...values: string[]) => values.filter(Boolean).join(", ");

function quoted(title: string, punctuation: string): string {
  return around("“", title, `${endsSentence(title) ? "" : punctuation}” `);
}

/** The journal or collection; `lead` introduces only the latter. */
function source({ collected, container }: Work, lead: string): Piece {
  return [collected && lead, italic(container)];
}

const imprint = (work: Work) => listed(work.publisher, work.year);
const volumeAndYear = (work: Work) => around(" ", work.volume) + around(" (", work.year, ")");
const authorsAndYear = (work: Work, end: string) =>
  around("", work.authors, ` (${work.year || NO_DATE})${end}`);
const titleAndPublisher = (work: Work) => [italicSentence(work.title), sentence(work.publisher)];

const authorYearBook = (work: Work) => [authorsAndYear(work, ". "), titleAndPublisher(work)];
const plainBook = (work: Work) => [
  sentence(work.authors),
  italicSentence(work.title),
  sentence(imprint(work)),
];

function numericDetails(work: Work): Piece {
  const { container, volume, pages, publisher, year } = work;
  const place = around(", ", volume) + around(volume ? ":" : ", pages ", pages);
  if (!container) return sentence(listed(place.replace(/^, /, ""), publisher, year));
  return [
    source(work, "In "),
    place,
    publisher && [STOP, " ", publisher],
    around(", ", year),
    STOP,
  ];
}

export const NUMERIC_FORM: ReferenceForm = {
  book: (work) => [sentence(work.authors), italicSentence(work.title), numericDetails(work)],
  part: (work) => [sentence(work.authors), sentence(work.title), numericDetails(work)],
};

/** The first footnote that cites a work, in a notes style. */
export const FOOTNOTE_FORM: ReferenceForm = {
  book: (work) => [
    around("", work.authors, ", "),
    italic(work.title),
    around(" (", imprint(work), ")"),
    STOP,
  ],
  part: (work) => [
    [around("", work.authors, ", "), quoted(work.title, ",")],
    [italic(work.container), volumeAndYear(work), STOP],
  ],
};

export const REFERENCE_FORMS: Partial<Record<string, ReferenceForm>> = {
  authoryear: {
    book: authorYearBook,
    part: (work) => [
      [authorsAndYear(work, ". "), sentence(work.title), source(work, "In: ")],
      [around(" ", work.volume), around(", pp. ", work.pages), STOP, " ", sentence(work.publisher)],
    ],
  },
  apa: {
    book: authorYearBook,
    part: (work) => [
      [authorsAndYear(work, ". "), sentence(work.title), source(work, "In ")],
      work.collected
        ? around(" (pp. ", work.pages, ")")
        : [work.volume && [", ", italic(work.volume)], around(", ", work.pages)],
      [STOP, " ", sentence(work.publisher)],
    ],
  },
  "chicago-authordate": {
    book: (work) => [
      sentence(work.authors),
      sentence(work.year || NO_DATE),
      titleAndPublisher(work),
    ],
    part: (work) => [
      [sentence(work.authors), sentence(work.year || NO_DATE), quoted(work.title, ".")],
      source(work, "In "),
      work.collected
        ? around(", ", work.pages)
        : around(" ", work.volume) + around(": ", work.pages),
      [STOP, " ", sentence(work.publisher)],
    ],
  },
  harvard: {
    book: (work) => [authorsAndYear(work, " "), titleAndPublisher(work)],
    part: (work) => [
      [authorsAndYear(work, " "), around("‘", work.title, "’, "), source(work, "in ")],
      [around(", ", work.volume), around(", pp. ", work.pages), STOP],
    ],
  },
  ieee: {
    book: (work) => [
      around("", work.authors, ", "),
      italicSentence(work.title),
      sentence(imprint(work)),
    ],
    part: (work) => [
      [around("", work.authors, ", "), quoted(work.title, ","), source(work, "in ")],
      [around(", vol. ", work.volume), work.collected && around(", ", work.year)],
      [around(", pp. ", work.pages), !work.collected && around(", ", work.year), STOP],
    ],
  },
  vancouver: {
    book: (work) => [
      [sentence(work.authors), sentence(work.title)],
      [around("", work.publisher, "; "), work.year, STOP],
    ],
    part: (work) => [
      [sentence(work.authors), sentence(work.title)],
      work.collected
        ? [`In: ${work.container}; ${work.year}`, STOP, around(" p. ", work.pages)]
        : [sentence(work.container), work.year, around(";", work.volume), around(":", work.pages)],
      STOP,
    ],
  },
  nature: {
    book: (work) => [around("", work.authors, " "), italic(work.title), ` (${imprint(work)}).`],
    part: (work) => [
      [around("", work.authors, " "), sentence(work.title), source(work, "in ")],
      [around(" ", work.volume), around(", ", work.pages), ` (${work.year}).`],
    ],
  },
  ams: {
    book: (work) => [
      around("", work.authors, ", "),
      italic(work.title),
      around(", ", imprint(work)),
      STOP,
    ],
    part: (work) => [
      [around("", work.authors, ", "), work.title && [italic(work.title), ", "]],
      [work.container, volumeAndYear(work), around(", ", work.pages), STOP],
    ],
  },
  acm: {
    book: (work) => [sentence(work.authors), sentence(work.year), titleAndPublisher(work)],
    part: (work) => [
      [sentence(work.authors), sentence(work.year), sentence(work.title), source(work, "In ")],
      work.collected ? around(" ", work.volume) : volumeAndYear(work),
      [around(", ", work.pages), STOP],
    ],
  },
  "chicago-notes": {
    book: plainBook,
    part: (work) => [
      [sentence(work.authors), quoted(work.title, "."), source(work, "In ")],
      [volumeAndYear(work), around(": ", work.pages), STOP],
    ],
  },
  mla: {
    book: plainBook,
    part: (work) => [
      [sentence(work.authors), quoted(work.title, "."), italic(work.container)],
      [around(", vol. ", work.volume), around(", ", work.year), around(", pp. ", work.pages), STOP],
    ],
  },
  alphabetic: {
    book: plainBook,
    part: (work) => [
      [sentence(work.authors), around("“", work.title, "”. "), "In: ", italic(work.container)],
      [volumeAndYear(work), around(", pp. ", work.pages), STOP],
    ],
  },
};
