import { collapseSpace } from "../scan/characters";

const ENTITIES: Record<string, string> = { lt: "<", gt: ">", quot: '"', apos: "'", amp: "&" };
const ENCODED = /<!\[CDATA\[([^]*?)\]\]>|&(lt|gt|quot|apos|amp);|&#(\d+|x[\da-fA-F]+);/g;

function decode(xml: string): string {
  const text = xml.replace(
    ENCODED,
    (reference, data?: string, entity?: string, digits?: string) => {
      if (digits === undefined) return data ?? ENTITIES[entity ?? ""];
      const code = Number(`0${digits}`);
      return code <= 0x10ffff ? String.fromCodePoint(code) : reference;
    },
  );
  return collapseSpace(text);
}

/** The content of every element `name`, as written. */
function elements(xml: string, name: string): string[] {
  return xml
    .split(new RegExp(`<${name}(?:\\s[^<>]*)?>`))
    .slice(1)
    .filter((rest) => rest.includes(`</${name}>`))
    .map((rest) => rest.slice(0, rest.indexOf(`</${name}>`)));
}

function textOf(xml: string, name: string): string {
  return decode(elements(xml, name).at(0) ?? "");
}

/** arXiv's texts are TeX in part, so what is escaped already and formulas stay as they are. */
function escapeSpecials(text: string): string {
  return text.replace(/\\[^]|\$[^$]*\$|[&%#_]/g, (token) =>
    token.length === 1 ? `\\${token}` : token,
  );
}

/** The entry, under the key "arxiv", for the paper in an Atom answer; null when it holds none. */
export function arxivToBibtex(atom: string, identifier: string): string | null {
  const entry = elements(atom, "entry").at(0) ?? "";
  const title = textOf(entry, "title");
  if (title === "" || title.toLowerCase() === "error") return null;
  const authors = elements(entry, "author").map((author) => textOf(author, "name"));
  const fields = {
    author: escapeSpecials(authors.filter(Boolean).join(" and ")),
    title: `{${escapeSpecials(title)}}`,
    year: /^\d{4}/.exec(textOf(entry, "published"))?.[0],
    eprint: identifier,
    archiveprefix: "arXiv",
    primaryclass: decode(/<arxiv:primary_category\s[^<>]*?term="([^"]*)"/.exec(entry)?.[1] ?? ""),
    doi: textOf(entry, "arxiv:doi"),
    url: `https://arxiv.org/abs/${identifier}`,
  };
  const lines = Object.entries(fields).flatMap(([name, value]) =>
    value ? [`  ${name} = {${value}},\n`] : [],
  );
  return `@misc{arxiv,\n${lines.join("")}}`;
}
