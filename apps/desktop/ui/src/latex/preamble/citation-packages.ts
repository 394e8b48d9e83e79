import { nameSet } from "../scan/characters";
import type { Scanner } from "../scan/scanner";
import type { PackageUse } from "./packages";

/** Packages that cannot be loaded beside the one they are listed for. */
const RIVALS = new Map([
  ["biblatex", ["natbib", "apacite", "biblatex-chicago"]],
  ["natbib", ["biblatex", "biblatex-chicago"]],
]);

/** BibTeX styles whose entries don't name their authors and year. */
const NUMERIC_STYLES = nameSet(
  "plain unsrt abbrv alpha acm siam ieeetr IEEEtran amsplain amsalpha splncs04 elsarticle-num",
);

function hasNumericBibliography(document: Scanner): boolean {
  const style = document.first("bibliographystyle", "m");
  if (style) return NUMERIC_STYLES.has(style.args[0].code.trim());
  const item = document.first("bibitem", "om");
  return item !== null && !item.options[0];
}

/**
 * `use` in a form that goes with the way the document cites already; null when there is none.
 * Packages that have nothing to do with citations pass unchanged.
 */
export function fitToBibliography(
  use: PackageUse,
  loaded: ReadonlySet<string>,
  document: () => Scanner,
): PackageUse | null {
  if (RIVALS.get(use.name)?.some((rival) => loaded.has(rival))) return null;
  // biblatex stops at BibTeX's style command, and natbib at a list without authors and years.
  if (use.name === "biblatex" && document().first("bibliographystyle")) return null;
  if (use.name === "natbib" && hasNumericBibliography(document())) {
    return { name: "natbib", options: "numbers" };
  }
  return use;
}
