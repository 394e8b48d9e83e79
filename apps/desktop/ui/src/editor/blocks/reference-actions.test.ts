// @vitest-environment jsdom
import { StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";

const LIST = [
  "\\begin{thebibliography}{9}",
  "\\bibitem{knuth} Donald E. Knuth.",
  "\\newblock \\emph{The TeXbook}.",
  "\\newblock Addison-Wesley, 1984.",
  "\\end{thebibliography}",
].join("\n");

const MAIN = `\\documentclass{article}\n\\begin{document}\nSee \\cite{knuth}.\n\n${LIST}\n\\end{document}\n`;

const moveLink = () =>
  [...document.querySelectorAll<HTMLButtonElement>(".cm-references-link")].find(
    (link) => link.textContent === "Move to refs.bib",
  );

it("moves a written list to the .bib file as one edit of its own kind", async () => {
  const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
  const events: string[] = [];
  editor.view.dispatch({
    effects: StateEffect.appendConfig.of(
      EditorView.updateListener.of((update) => {
        for (const transaction of update.transactions)
          if (transaction.docChanged && transaction.isUserEvent("input.references"))
            events.push(update.state.doc.toString());
      }),
    ),
  });
  await expect.poll(moveLink).toBeTruthy();
  moveLink()!.click();
  await expect.poll(() => events.length).toBe(1);
  expect(events[0]).not.toContain("thebibliography");
  expect(events[0]).toContain("See \\cite{knuth}.");
});
