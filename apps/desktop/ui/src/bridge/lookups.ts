import { call } from "./call";

/**
 * The resolver that the core asks unless `ORVU_DOI_URL` says otherwise; no command tells its
 * address, so the page names the default.
 */
export const DOI_RESOLVER = "https://doi.org";

export const lookupService = {
  /** The resolver's BibTeX record for a DOI. */
  doi: (doi: string) => call<string>("lookup_doi", { doi }),
  /** arXiv's Atom feed for an identifier, which may hold no paper. */
  arxiv: (id: string) => call<string>("lookup_arxiv", { id }),
};
