import { localZoteroService } from "@/bridge/local-zotero";
import { focusWindow } from "@/bridge/window";
import { beforeDocument, citation, citeInCell } from "@/editor/citation";
import { notices } from "@/kit/notices.svelte";
import { loadsBiblatex } from "@/latex/bibtex/zotero-export";
import { citedNotice, type CiteDone } from "@/panels/cite-zotero/zotero-citer.svelte";
import { defaultBibliography, writeBibliography } from "@/session/references/bibliography-writer";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

/** Whether the cursor stands in the main file's preamble, where a citation can't go. */
function inPreamble({ session, editor }: Workspace): boolean {
  const root = session.rootText;
  if (root === null || editor.activePath !== session.project.root) return false;
  return beforeDocument(root, editor.selection.from);
}

function cite(workspace: Workspace, done: CiteDone): void {
  const { editor, session } = workspace;
  workspace.showEditor();
  // The new entries and the citation arrive apart, and a build may have begun in between.
  if (done.added.length > 0) session.build.refreshReferences();
  if (!editor.run(citeInCell(done.cite, "after"))) {
    editor.dispatch((state) => {
      const at = state.selection.main.head;
      const insert = citation(done.cite);
      return { changes: { from: at, insert }, selection: { anchor: at + insert.length } };
    });
  }
  const [text, detail] = citedNotice(done);
  notices.show(text, { detail });
}

async function citeFromZotero(workspace: Workspace): Promise<void> {
  const { session, dialogs } = workspace;
  if (!session.activeBuffer) return;
  if (inPreamble(workspace)) {
    notices.hint("Put the cursor in the text after \\begin{document} to cite from Zotero.");
    return;
  }
  const target = defaultBibliography(session);
  await dialogs.open(() => import("@/panels/cite-zotero/CiteZoteroDialog.svelte"), {
    zotero: localZoteroService,
    target,
    biblatex: loadsBiblatex(session.rootText ?? ""),
    rewriteTarget: (rewrite) => writeBibliography(session, target, rewrite),
    others: () =>
      session.project
        .pathsOfKind("bib")
        .filter((path) => path !== target)
        .map((path) => session.sources.text(path) ?? "")
        .join("\n\n"),
    raiseWindow: focusWindow,
    onDone: (done) => cite(workspace, done),
  });
}

/** Citations picked in a running Zotero, and their entries in the project's bibliography. */
export default function citeZotero({ actions }: App): void {
  actions.addForProject({
    "cite-zotero": {
      run: citeFromZotero,
      enabled: ({ session }) => session.activeBuffer !== null,
    },
  });
}
