// @vitest-environment jsdom
import { openSession } from "@test/session";
import { describe, expect, it } from "vitest";
import { notices } from "@/kit/notices.svelte";
import { addReference, moveReferences } from "./bibliography-writer";
import { referenceSuggestions } from "./suggestions";

const MAIN = "\\documentclass{article}\n\\usepackage{natbib}\n";
const entry = (key: string, fields: string) => `@book{${key}, ${fields}}`;
const VEDIR = entry(
  "vedir",
  "author={Vedir, Ana}, title={Caf\\'{e} Type}, year=1984, doi={10.1/A}",
);

describe("references", () => {
  it("takes a key from the first file that defines it", async () => {
    const files = { "main.tex": MAIN, "a.bib": VEDIR, "b.bib": entry("vedir", "title={Other}") };
    const { session } = await openSession(files);
    expect(referenceSuggestions(session).citations("1984 VEDIR")).toEqual([
      { key: "vedir", title: "Café Type", detail: "Vedir 1984" },
    ]);
  });

  it("describes labels by the numbers of nested .aux files and by their context", async () => {
    const body = String.raw`\section{Results}\label{sec:r}
\begin{figure}
\label{fig:p}\caption{A \emph{plot}}
\end{figure}
\begin{align}\label{eq:e} a &= b \end{align}
\label{x} % \label{old}`;
    const { core, session } = await openSession({ "paper/main.tex": MAIN + body });
    core.outputs.set("main.aux", "\\@input{one.aux}\\@input{main.aux}");
    core.outputs.set("one.aux", "\\newlabel{sec:r}{{2}{1}}\\bibcite{vedir}{7}");
    await session.references.loadMarks();
    expect(session.references.citationMarks.get("vedir")?.number).toBe("7");
    expect(referenceSuggestions(session).labels("").map(Object.values)).toEqual([
      ["eq:e", "Equation, not numbered yet", "a &= b"],
      ["fig:p", "Figure, not numbered yet", "A plot"],
      ["sec:r", "Section 2", "Results"],
      ["x", "x", "Build to number it"],
    ]);
  });
});

describe("the citations' order", () => {
  it("is the document's, with included files read in place, whichever files are open", async () => {
    const files = {
      "main.tex": `${MAIN}\\bibliographystyle{unsrt}\n\\begin{document}\nMain \\cite{kc}.\n\\input{first}\n\\input{second}\n\\cite{kd}\n\\end{document}\n`,
      "first.tex": "First cites \\cite{kb}.\n",
      "second.tex": "Second cites \\cite{ka}.\n",
    };
    for (const open of [[], ["second.tex", "first.tex"], ["first.tex", "second.tex"]]) {
      const { session } = await openSession(files, open);
      expect(session.references.citing.keys).toEqual(["kc", "kb", "ka", "kd"]);
    }
  });
});

describe("the citations' style", () => {
  it("is also set by a file that the preamble inputs, and not by a commented-out input", async () => {
    const main = (preamble: string) =>
      `\\documentclass{article}\n${preamble}\\begin{document}\n\\input{body}\n\\end{document}\n`;
    const files = {
      "paper/settings.tex":
        "\\usepackage[ngerman]{babel}\n\\usepackage[style=authoryear]{biblatex}\n",
      "paper/body.tex": "\\usepackage[style=alphabetic]{biblatex}\n",
    };
    for (const [preamble, family, german] of [
      ["\\input{settings}\n", "authoryear", true],
      ["%\\input{settings}\n", "numeric", false],
    ] as const) {
      const { session } = await openSession({ ...files, "paper/main.tex": main(preamble) });
      const { citing } = session.references;
      expect([citing.family.id, citing.commands, citing.german]).toEqual([
        family,
        german ? "biblatex" : "latex",
        german,
      ]);
    }
  });
});

describe("the bibliography writer", () => {
  it("creates refs.bib beside the main file, and loses neither of two additions", async () => {
    const { core, session } = await openSession({ "paper/main.tex": MAIN });
    await Promise.all([addReference(session, VEDIR), addReference(session, VEDIR)]);
    await session.saver.save();
    expect(session.project.bibFiles).toEqual(["refs.bib"]);
    expect([...session.references.bibliography.keys()]).toEqual([
      "vedir1984cafe",
      "vedir1984cafea",
    ]);
    expect(core.files.get("paper/refs.bib")).toContain("vedir1984cafea");
  });

  it("leaves a file alone that it cannot read", async () => {
    const { core, session } = await openSession({ "main.tex": MAIN, "a.bib": "Latin-1" });
    core.commands.read_text = () => Promise.reject("a.bib: stream did not contain valid UTF-8");
    await expect(addReference(session, VEDIR)).rejects.toThrow(
      "a.bib isn't UTF-8 text, so Orvu can't change it. Save it as UTF-8 in the program that wrote it.",
    );
    expect(core.files.get("a.bib")).toBe("Latin-1");
  });

  it("moves only the entries whose key and DOI are new", async () => {
    const { session } = await openSession({ "main.tex": MAIN, "bib/a.bib": VEDIR });
    const entries = [entry("vedir", "year=1"), entry("b", "doi={10.1/a}"), entry("c", "year=2")];
    expect(await moveReferences(session, entries)).toBe(
      "\\bibliographystyle{plainnat}\n\\bibliography{bib/a}",
    );
    expect(notices.current?.text).toBe("Moved 1 reference to bib/a.bib. 2 were already there.");
  });
});
