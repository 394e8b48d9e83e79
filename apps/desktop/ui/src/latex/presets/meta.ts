import { membersOf } from "../json-members";

export interface Author {
  name: string;
  affiliation: string;
  email: string;
  country?: string;
}

/** What the title block says. All of it is TeX text, so plain text must be escaped on the way in. */
export interface DocumentMeta {
  title: string;
  authors: Author[];
  date: string;
  abstract: string;
  keywords: string[];
}

export function emptyMeta(): DocumentMeta {
  return { title: "", authors: [], date: "", abstract: "", keywords: [] };
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function cleanAuthor(value: unknown): Author {
  const { name, affiliation, email, country } = membersOf(value);
  const author = { name: textOf(name), affiliation: textOf(affiliation), email: textOf(email) };
  return textOf(country) ? { ...author, country: textOf(country) } : author;
}

/** Metadata of the right shape, with its members in a fixed order, from any JSON value. */
export function cleanMeta(value: unknown): DocumentMeta {
  const { title, authors, date, abstract, keywords } = membersOf(value);
  return {
    title: textOf(title),
    authors: listOf(authors).map(cleanAuthor),
    date: textOf(date),
    abstract: textOf(abstract),
    keywords: listOf(keywords).filter((keyword) => typeof keyword === "string"),
  };
}
