// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { it } from "vitest";

const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as Section~\ref{sec:N} and \cite{munk} show, with \textbf{care}.
A second sentence keeps the phase $\varphi_N$ in view.

The phase lags behind the forcing, and the damping follows the
bottom friction over the whole shelf, from the coast to the break,
where the depth grows quickly and the tide turns into a wave that
runs along the margin.

`;
function paper(sections: number): string {
  const body = Array.from({ length: sections }, (_, index) => SECTION.replaceAll("N", `${index}`));
  return `\\documentclass{article}\n\\begin{document}\n${body.join("")}\\end{document}\n`;
}

for (const mode of ["source", "blocks", "visual"] as const)
  it(`keys in ${mode}`, async () => {
    const { editor, type } = await openEditor({ "main.tex": paper(500) }, mode);
    const { view } = editor;
    view.focus();
    const at = view.state.doc.toString().indexOf("bottom friction", 25000) + 6;
    view.dispatch({ selection: { anchor: at } });
    const times: number[] = [];
    for (let i = 0; i < 30; i++) {
      const start = performance.now();
      type("w");
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const arrows: number[] = [];
    for (let i = 0; i < 30; i++) {
      const start = performance.now();
      view.dispatch({ selection: { anchor: view.state.doc.line(view.state.doc.lineAt(view.state.selection.main.head).number + 1).from } });
      arrows.push(performance.now() - start);
    }
    arrows.sort((a, b) => a - b);
    console.log(mode, "type p50", times[15].toFixed(1), "p95", times[28].toFixed(1), "arrow p50", arrows[15].toFixed(1), "p95", arrows[28].toFixed(1));
  }, 120000);
