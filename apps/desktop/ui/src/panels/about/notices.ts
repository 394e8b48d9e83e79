import { membersOf } from "@/latex/json-members";

/** One piece of software or data that Orvu is built with or runs. */
export interface NoticeEntry {
  name: string;
  version: string;
  /** An SPDX expression. */
  licence: string;
  authors?: string;
  url: string;
  source?: string;
  use?: string;
  texts: string[];
}

export type EntryKind = "program" | "interface" | "core" | "data";

export interface ListedEntry extends NoticeEntry {
  kind: EntryKind;
  key: string;
}

export type TabId = "programs" | "libraries" | "data";

export interface Notices {
  tabs: Record<TabId, ListedEntry[]>;
  texts: Record<string, string>;
}

export const TABS: readonly { id: TabId; title: string }[] = [
  { id: "programs", title: "Programs" },
  { id: "libraries", title: "Libraries" },
  { id: "data", title: "Styles and dictionaries" },
];

export const KIND_LABELS: Record<EntryKind, string> = {
  program: "Separate program",
  interface: "Interface package",
  core: "Core library",
  data: "Data",
};

const LICENCE_NAMES: Partial<Record<string, string>> = {
  "GPL-3.0-only": "GNU GPL 3.0",
  "GPL-2.0-or-later": "GNU GPL 2.0 or later",
  "MIT AND GPL-2.0-or-later": "MIT, parts GNU GPL 2.0 or later",
  "CC-BY-SA-3.0": "CC BY-SA 3.0",
  "LicenseRef-SCOWL": "SCOWL licence",
  "OFL-1.1": "SIL Open Font License 1.1",
};

/** How a licence expression is shown. */
export function licenceName(expression: string): string {
  return (
    LICENCE_NAMES[expression] ?? expression.replaceAll("/", " OR ").replace(/\s+/g, " ").trim()
  );
}

function entriesOf(value: unknown, kind: EntryKind): ListedEntry[] {
  if (!Array.isArray(value)) throw new Error("The licence list is damaged.");
  return value.map((item) => {
    const { name, version, licence, authors, url, source, use, texts } = membersOf(item);
    if (typeof name !== "string" || typeof version !== "string" || typeof licence !== "string") {
      throw new Error("The licence list is damaged.");
    }
    const text = (member: unknown) => (typeof member === "string" ? member : undefined);
    return {
      name,
      version,
      licence,
      authors: text(authors),
      url: text(url) ?? "",
      source: text(source),
      use: text(use),
      texts: Array.isArray(texts) ? texts.filter((id) => typeof id === "string") : [],
      kind,
      key: `${kind}:${name}@${version}`,
    };
  });
}

const byName = new Intl.Collator("en", { sensitivity: "base" });
const byVersion = new Intl.Collator("en", { numeric: true });

/** The notices file read into the three tabs. Throws when it is not what Orvu writes. */
export function readNotices(file: unknown): Notices {
  const members = membersOf(file);
  const libraries = [
    ...entriesOf(members.interface, "interface"),
    ...entriesOf(members.core, "core"),
  ].sort((a, b) => byName.compare(a.name, b.name) || byVersion.compare(a.version, b.version));
  const texts = Object.fromEntries(
    Object.entries(membersOf(members.texts)).filter(([, text]) => typeof text === "string"),
  ) as Record<string, string>;
  return {
    tabs: {
      programs: entriesOf(members.programs, "program"),
      libraries,
      data: entriesOf(members.data, "data"),
    },
    texts,
  };
}

/** Whether each word of the filter occurs in the entry's name, licence or authors. */
export function passesFilter(entry: NoticeEntry, filter: string): boolean {
  const words = filter.toLowerCase().split(/\s+/).filter(Boolean);
  const haystack = [entry.name, entry.licence, entry.authors ?? ""].join(" ").toLowerCase();
  return words.every((word) => haystack.includes(word));
}

/** Fetches the notices file that the interface carries. */
export async function loadNotices(fetcher: typeof fetch = fetch): Promise<Notices> {
  const response = await fetcher("/third-party.json");
  if (!response.ok) throw new Error(`The licence list couldn't load (${response.status}).`);
  return readNotices(await response.json());
}
