import { testAuthority } from "./kit/authority";
import { Origin, type ReceivedRequest } from "./kit/origin";
import { redirectReply, type Reply } from "./kit/reply";

export interface Paper {
  title: string;
  authors: string[];
  /** Such as "2023-01-03T18:00:00Z". */
  published: string;
  category?: string;
  doi?: string;
}

/** The DOI resolver and arXiv's metadata API, on one HTTPS origin. */
export async function start() {
  const records = new Map<string, string>();
  const papers = new Map<string, Paper>();
  let forced: Reply | null = null;

  /** Like the real resolver, it sends the client on to the agency that holds the record. */
  function resolveDoi({ target, headers }: ReceivedRequest): Reply {
    const [, path, atAgency] = /^\/(.*?)(\/transform)?$/.exec(target) ?? [];
    const record = records.get(decodeURIComponent(path).toLowerCase());
    if (record === undefined) return { status: 404 };
    if (!atAgency) return redirectReply(`${target}/transform`);
    if (!headers.accept?.includes("application/x-bibtex")) return { body: "<html></html>" };
    return { headers: { "Content-Type": "application/x-bibtex" }, body: record };
  }

  function queryArxiv({ target }: ReceivedRequest): Reply {
    const id = new URL(target, origin.url).searchParams.get("id_list") ?? "";
    const bareId = id.replace(/v\d+$/, "");
    const paper = papers.get(bareId);
    return {
      headers: { "Content-Type": "application/atom+xml; charset=UTF-8" },
      body: atomFeed(paper ? atomEntry(bareId, paper) : ""),
    };
  }

  const origin = await Origin.start((request) => {
    if (forced) return forced;
    return request.target.startsWith("/api/query?") ? queryArxiv(request) : resolveDoi(request);
  }, testAuthority());

  return {
    environment: {
      ORVU_DOI_URL: origin.url,
      ORVU_ARXIV_URL: origin.url,
      SSL_CERT_FILE: testAuthority().file,
    },
    addDoi(doi: string, bibtex: string): void {
      records.set(doi.toLowerCase(), bibtex);
    },
    addPaper(id: string, paper: Paper): void {
      papers.set(id, paper);
    },
    /** Every request gets `reply` from now on; null goes back to the records. */
    force(reply: Reply | null): void {
      forced = reply;
    },
    requests: () => origin.log(),
    close: () => origin.close(),
  };
}

function atomFeed(entry: string): string {
  return `<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:arxiv="http://arxiv.org/schemas/atom">
  <title type="html">ArXiv Query</title>
  <updated>2024-01-01T00:00:00-05:00</updated>${entry}
</feed>
`;
}

function atomEntry(id: string, paper: Paper): string {
  const authors = paper.authors.map((name) => `<author><name>${escapeXml(name)}</name></author>`);
  return `
  <entry>
    <id>http://arxiv.org/abs/${id}v1</id>
    <published>${paper.published}</published>
    <title>${escapeXml(paper.title)}</title>
    ${authors.join("\n    ")}
    ${paper.doi ? `<arxiv:doi>${escapeXml(paper.doi)}</arxiv:doi>` : ""}
    ${paper.category ? `<arxiv:primary_category term="${paper.category}"/>` : ""}
  </entry>`;
}

function escapeXml(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}
