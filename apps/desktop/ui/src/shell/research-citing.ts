/** Citing a research card in the open project: an entry in its bibliography and a `\cite`. */
import { copyText } from "@/bridge/app";
import { failureText } from "@/bridge/failure";
import { lookupService } from "@/bridge/lookups";
import type { Card } from "@/bridge/research";
import { citeAt, citeInCell } from "@/editor/citation";
import { appendEntry, prepareEntry } from "@/latex/bibtex/adding";
import { arxivToBibtex } from "@/latex/bibtex/arxiv";
import { canCite } from "@/research/card-labels";
import { localDate, planCitation } from "@/research/citation";
import type { ResearchStore } from "@/research/store.svelte";
import { defaultBibliography, writeBibliography } from "@/session/references/bibliography-writer";
import type { Workspace } from "./workspace/workspace.svelte";

export interface CiteResult {
  key: string | null;
  inserted: boolean;
  message: string | null;
}

const running = new WeakSet<Workspace>();

function bibliographyText(workspace: Workspace): string {
  const { session } = workspace;
  return session.project
    .pathsOfKind("bib")
    .map((path) => session.sources.text(path) ?? "")
    .join("\n\n");
}

/** The BibTeX that a DOI or arXiv lookup gives, as an entry of the bibliography. */
async function lookedUp(identifier: { kind: "doi" | "arxiv"; value: string }): Promise<string> {
  if (identifier.kind === "doi") return lookupService.doi(identifier.value);
  const entry = arxivToBibtex(await lookupService.arxiv(identifier.value), identifier.value);
  if (!entry) throw new Error(`arXiv has no paper with the id ${identifier.value}.`);
  return entry;
}

/** Writes the card's entry where needed and answers its key, and whether it was new. */
async function keyOf(workspace: Workspace, card: Card): Promise<{ key: string; added: boolean }> {
  const { session } = workspace;
  const target = defaultBibliography(session);
  const plan = planCitation(card, bibliographyText(workspace), localDate());
  if (plan.kind === "existing") return { key: plan.key, added: false };
  const entry = plan.kind === "append" ? plan.entry : await lookedUp(plan.identifier);
  let key = plan.kind === "append" ? plan.key : "";
  await writeBibliography(session, target, (bib) => {
    if (plan.kind === "append") return appendEntry(bib, entry);
    const prepared = prepareEntry(entry, bib);
    if (!prepared) throw new Error("The lookup gave no BibTeX entry.");
    key = prepared.key;
    return appendEntry(bib, prepared.text);
  });
  session.build.refreshReferences();
  return { key, added: true };
}

/**
 * Cites `card` of `store` in the workspace: at the cursor when the editor shows a TeX file and
 * the cursor is in the text, else on the clipboard. `quiet` leaves the notices to the caller.
 */
export async function citeCard(
  workspace: Workspace,
  store: ResearchStore | null,
  card: Card,
  tell: (text: string, detail?: string) => void,
  quiet = false,
): Promise<CiteResult> {
  const refuse = (message: string): CiteResult => {
    if (!quiet) tell(message);
    return { key: null, inserted: false, message };
  };
  if (!store) return refuse("Open the project in Orvu first.");
  if (!canCite(card)) return refuse("Only links, and quotes from a page, can be cited.");
  if (running.has(workspace)) return refuse("Orvu is still adding the last citation.");
  running.add(workspace);
  try {
    const { key, added } = await keyOf(workspace, card);
    const target = defaultBibliography(workspace.session);
    if (!store.library && card.cited !== key) void store.update(card.id, { cited: key });
    const detail = added ? `Added ${key} to ${target}.` : `${key} was already in the bibliography.`;
    const inserted = insertCitation(workspace, key);
    if (inserted) {
      if (!quiet) tell(`Cited ${key}`, detail);
    } else {
      await copyText(`\\cite{${key}}`);
      if (!quiet) {
        tell(
          `Copied \\cite{${key}}`,
          `${detail} Put the cursor where the citation goes and paste it.`,
        );
      }
    }
    return { key, inserted, message: null };
  } catch (error) {
    const message = failureText(error);
    if (!quiet) tell("Couldn't cite the card", message);
    return { key: null, inserted: false, message };
  } finally {
    running.delete(workspace);
  }
}

function insertCitation(workspace: Workspace, key: string): boolean {
  const { editor, session } = workspace;
  const path = editor.activePath;
  if (!path || !/\.(tex|ltx)$/i.test(path)) return false;
  // A table cell being edited takes the citation, as it does from the bibliography and Zotero.
  if (editor.run(citeInCell([key], "over"))) {
    workspace.showEditor();
    return true;
  }
  const answer = citeAt(editor.focused.state, key, path === session.project.root);
  if (typeof answer === "string") return false;
  workspace.showEditor();
  editor.dispatch(() => answer);
  return true;
}
