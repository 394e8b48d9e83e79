/** Blocks of cells from what the clipboard holds: the grid's own copy, spreadsheets, web pages. */

export interface ClipboardCells {
  cells: string[][];
  /** Whether the texts are LaTeX cell contents rather than plain text. */
  latex: boolean;
}

function dropBlankRows(rows: string[][]): string[][] {
  let end = rows.length;
  while (end > 0 && rows[end - 1].every((field) => field.trim() === "")) end--;
  return rows.slice(0, end);
}

/** Fields split at `delimiter` and rows at line ends; a field that starts with `"` is quoted. */
export function parseDelimited(text: string, delimiter: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let position = 0;
  let pending = false;
  while (position < text.length) {
    let field = "";
    if (text[position] === '"') {
      position++;
      while (position < text.length) {
        if (text[position] === '"') {
          if (text[position + 1] === '"') {
            field += '"';
            position += 2;
            continue;
          }
          position++;
          break;
        }
        field += text[position++];
      }
      while (
        position < text.length &&
        !/[\r\n]/.test(text[position]) &&
        text[position] !== delimiter
      ) {
        field += text[position++];
      }
    } else {
      while (
        position < text.length &&
        !/[\r\n]/.test(text[position]) &&
        text[position] !== delimiter
      ) {
        field += text[position++];
      }
    }
    row.push(field);
    pending = true;
    if (text[position] === delimiter) {
      position++;
      if (position === text.length) row.push("");
      continue;
    }
    if (text[position] === "\r" && text[position + 1] === "\n") position += 2;
    else if (position < text.length) position++;
    rows.push(row);
    row = [];
    pending = false;
  }
  if (pending) rows.push(row);
  return dropBlankRows(rows);
}

function parseTabs(text: string): string[][] {
  return parseDelimited(text.replace(/\r\n?/g, "\n"), "\t");
}

/** The grid's own copy holds LaTeX contents, which may start with a quote: no quoting rules. */
function splitOwn(text: string): string[][] {
  return dropBlankRows(text.split("\n").map((line) => line.split("\t")));
}

export function parseCsv(text: string): string[][] | null {
  const rows = parseDelimited(text, ",");
  if (rows.length < 2 || rows[0].length < 2) return null;
  return rows.every((row) => row.length === rows[0].length) ? rows : null;
}

const ENTITIES: Record<string, string> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: " ",
  ensp: " ",
  emsp: " ",
  thinsp: " ",
};

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === "#") {
      const code =
        name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16) : Number(name.slice(1));
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

function cellText(html: string): string {
  const text = html
    .replace(/<!--[^]*?-->/g, "")
    .replace(/<style[^]*?<\/style\s*>/gi, "")
    .replace(/<br\b[^>]*>|<\/(?:p|div)\s*>/gi, "\n")
    .replace(/<[^>]*>/g, "");
  return decodeEntities(text)
    .split("\n")
    .map((line) => line.replace(/\s+/g, " ").trim())
    .filter((line) => line !== "")
    .join("\n");
}

function attribute(tag: string, name: string, limit: number): number {
  const found = new RegExp(`\\b${name}\\s*=\\s*["']?(\\d+)`, "i").exec(tag);
  const value = found ? Number(found[1]) : 1;
  return value >= 1 && value <= limit ? value : 1;
}

/** The cells of the first HTML table, with merged cells spread out; null without rows. */
export function parseHtmlTable(html: string): string[][] | null {
  const table = /<table\b[^]*?<\/table\s*>/i.exec(html)?.[0];
  if (!table) return null;
  const rows: string[][] = [];
  /** Per column, how many more rows a cell above reserves. */
  const reserved: number[] = [];
  for (const [, rowHtml] of table.matchAll(/<tr\b[^>]*>([^]*?)(?=<tr\b|<\/table)/gi)) {
    const row: string[] = [];
    const take = () => {
      while (reserved[row.length] > 0) {
        reserved[row.length]--;
        row.push("");
      }
    };
    for (const [, tag, content] of rowHtml.matchAll(
      /<(t[dh]\b[^>]*)>([^]*?)(?=<t[dh]\b|<\/tr|$)/gi,
    )) {
      take();
      const colspan = attribute(tag, "colspan", 64);
      const rowspan = attribute(tag, "rowspan", 256);
      for (let step = 0; step < colspan; step++) {
        if (rowspan > 1) reserved[row.length] = rowspan - 1;
        row.push(step === 0 ? cellText(content.replace(/<\/t[dh]\s*>[^]*$/i, "")) : "");
      }
    }
    take();
    rows.push(row);
  }
  const kept = dropBlankRows(rows);
  return kept.length > 0 ? kept : null;
}

const count = (rows: string[][]) => rows.reduce((sum, row) => sum + row.length, 0);

/** A block of cells from the clipboard, or null when it holds a single value. */
export function parseClipboard(
  plain: string,
  html?: string | null,
  ownCopy?: string | null,
): ClipboardCells | null {
  const text = plain.replace(/\r\n?/g, "\n");
  const trimmed = text.replace(/\n+$/, "");
  if (ownCopy && ownCopy.replace(/\r\n?/g, "\n").replace(/\n+$/, "") === trimmed) {
    const cells = splitOwn(trimmed);
    return count(cells) > 1 ? { cells, latex: true } : null;
  }
  if (text.includes("\t")) {
    const cells = parseTabs(text);
    return count(cells) > 1 ? { cells, latex: false } : null;
  }
  if (html && /<table/i.test(html)) {
    const cells = parseHtmlTable(html);
    if (cells && count(cells) > 1) return { cells, latex: false };
  }
  const csv = parseCsv(text);
  if (csv) return { cells: csv, latex: false };
  const lines = dropBlankRows(text.split("\n").map((line) => [line]));
  return lines.length >= 2 ? { cells: lines, latex: false } : null;
}
