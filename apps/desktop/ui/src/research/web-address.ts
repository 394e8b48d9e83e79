/** Turning what the user pastes or drops into links and snippets. */

export const DOI_RESOLVER = "https://doi.org/";
export const ARXIV_ABSTRACTS = "https://arxiv.org/abs/";

const DOI = /^10\.\d{4,9}\/\S+$/;
const ARXIV_ID = /^\d{4}\.\d{4,5}(v\d+)?$/;

/** The web address that `text` names, or null. */
export function webAddress(text: string): string | null {
  let value = text.trim();
  if (value.startsWith("<") && value.endsWith(">")) value = value.slice(1, -1).trim();
  if (!value || /\s/.test(value)) return null;
  const doi = doiOf(value);
  if (doi) return DOI_RESOLVER + doi;
  const arxiv = /^arxiv:(.+)$/i.exec(value)?.[1];
  if (arxiv !== undefined) return ARXIV_ID.test(arxiv) ? ARXIV_ABSTRACTS + arxiv : null;
  if (/^https?:\/\//i.test(value)) return parses(value) ? value : null;
  if (/^www\.[^/.]+\.[^/]+/i.test(value) && parses(`https://${value}`)) return `https://${value}`;
  return null;
}

function doiOf(value: string): string | null {
  const bare = value.replace(/^doi:/i, "").replace(/^https?:\/\/(dx\.)?doi\.org\//i, "");
  return DOI.test(bare) ? bare : null;
}

function parses(value: string): boolean {
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:";
  } catch {
    return false;
  }
}

/** Whether two addresses name the same page: host, path and query, without fragments. */
export function samePage(a: string, b: string): boolean {
  const key = (value: string) => {
    try {
      const url = new URL(value);
      const host = url.hostname.toLowerCase().replace(/^www\./, "");
      return `${host}${url.pathname.replace(/\/+$/, "")}?${url.search}`;
    } catch {
      return `\u0000${value.trim()}`;
    }
  };
  return key(a) === key(b);
}

export type TextItem = { type: "link"; url: string } | { type: "text"; text: string };

/** A short list of addresses gives one link a page; anything else one text snippet. */
export function itemsOfText(text: string): TextItem[] {
  const tidy = text.replace(/\r\n?/g, "\n").trim();
  if (!tidy) return [];
  const lines = tidy.split("\n").filter((line) => line.trim());
  if (lines.length <= 20) {
    const addresses = lines.map(webAddress);
    if (addresses.every((address) => address !== null)) {
      const links: TextItem[] = [];
      for (const url of addresses) {
        if (!links.some((link) => link.type === "link" && samePage(link.url, url))) {
          links.push({ type: "link", url });
        }
      }
      return links;
    }
  }
  return [{ type: "text", text: tidy }];
}
