/** A saved page read as the simple Markdown that Orvu writes for it. Texts stay texts. */
export type PageBlock =
  | { type: "heading"; level: 2 | 3 | 4; text: string }
  | { type: "paragraph"; text: string }
  | { type: "list"; items: string[] }
  | { type: "quote"; text: string }
  | { type: "code"; text: string };

export interface ReadablePage {
  title: string | null;
  source: { url: string; date: string } | null;
  blocks: PageBlock[];
  words: number;
}

const unescape = (line: string) => line.replace(/\\([#>\-*+\d`=_|~])/g, "$1");
const SOURCE = /^Saved from <?(\S+?)>? on (.+?)\.$/;

export function readPage(text: string): ReadablePage {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const page: ReadablePage = { title: null, source: null, blocks: [], words: 0 };
  let paragraph: string[] = [];
  let list: string[] | null = null;
  let quote: string[] | null = null;
  const flush = () => {
    if (paragraph.length > 0) {
      const joined = paragraph.join(" ");
      const source = page.blocks.length === 0 && !page.source ? SOURCE.exec(joined) : null;
      if (source) page.source = { url: source[1]!, date: source[2]! };
      else page.blocks.push({ type: "paragraph", text: joined });
      paragraph = [];
    }
    if (list) page.blocks.push({ type: "list", items: list });
    if (quote) page.blocks.push({ type: "quote", text: quote.join(" ") });
    list = null;
    quote = null;
  };
  for (let index = 0; index < lines.length; index++) {
    const line = lines[index]!;
    if (line.startsWith("```")) {
      flush();
      const code: string[] = [];
      while (++index < lines.length && !lines[index]!.startsWith("```")) code.push(lines[index]!);
      page.blocks.push({ type: "code", text: code.join("\n") });
      continue;
    }
    const heading = /^(#{1,6}) (.*)$/.exec(line);
    if (heading) {
      flush();
      const text = heading[2]!.trim();
      const level = heading[1]!.length;
      if (level === 1 && page.title === null && page.blocks.length === 0) page.title = text;
      else {
        const shown = Math.min(4, level + 1) as 2 | 3 | 4;
        page.blocks.push({ type: "heading", level: shown, text });
      }
      continue;
    }
    if (!line.trim()) {
      flush();
      continue;
    }
    const item = /^[-*+] (.*)$/.exec(line);
    if (item) {
      if (!list) flush();
      (list ??= []).push(unescape(item[1]!));
      continue;
    }
    if (line.startsWith(">")) {
      if (!quote) flush();
      (quote ??= []).push(unescape(line.replace(/^> ?/, "")));
      continue;
    }
    if (list || quote) flush();
    paragraph.push(unescape(line.trim()));
  }
  flush();
  const all = page.blocks.map((block) =>
    block.type === "list" ? block.items.join(" ") : block.text,
  );
  page.words = all.join(" ").split(/\s+/).filter(Boolean).length;
  return page;
}

/** "About a minute to read", or the minutes at 230 words a minute. */
export function readingTime(words: number): string {
  const minutes = Math.max(1, Math.round(words / 230));
  return minutes === 1 ? "About a minute to read" : `About ${minutes} minutes to read`;
}

/** The saved date, read at noon where the user is, as "March 4, 2026". */
export function savedDate(date: string): string | null {
  const day = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  if (!day) return null;
  const noon = new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]), 12);
  return noon.toLocaleDateString("en-US", { month: "long", day: "numeric", year: "numeric" });
}
