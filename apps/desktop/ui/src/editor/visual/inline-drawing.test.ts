// @vitest-environment jsdom
import { cursorCharRight } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import { flushSync } from "svelte";
import { loadTypesetter } from "@/kit/math/draw-math";
import { settings } from "@/settings/store.svelte";

const BODY = [
  "\\section{Welcome}",
  "Some \\emph{slanted} and \\textbf{strong} words, $x^2$ as well.",
  "See \\cite{knuth} and \\ref{fig}.",
  "",
].join("\n");
const PAPER = `\\documentclass{article}\n\\begin{document}\n${BODY}\\end{document}\n`;

async function open(mode: "blocks" | "visual", text = PAPER) {
  await loadTypesetter();
  const opened = await openEditor({ "main.tex": text }, mode);
  const { view } = opened.editor;
  const at = (needle: string, offset = 0) => view.state.doc.toString().indexOf(needle) + offset;
  view.focus();
  const put = (position: number) => view.dispatch({ selection: { anchor: position } });
  return { ...opened, view, at, put };
}

const shown = (view: EditorView) => view.contentDOM.textContent ?? "";

/** The text drawn on the line at `position`. */
function lineOf(view: EditorView, position: number): string {
  const { node } = view.domAtPos(position);
  const element = node instanceof Element ? node : node.parentElement;
  return element?.closest(".cm-line")?.textContent ?? "";
}
const labels = (view: EditorView) =>
  [...view.contentDOM.querySelectorAll(".cm-blocks-setup")].map((label) => label.textContent);

/** An article whose body is `lines`, each ending in a line break. */
const paperOf = (lines: readonly string[]) =>
  `\\documentclass{article}\n\\begin{document}\n${lines.join("\n")}\\end{document}\n`;

describe.each(["blocks", "visual"] as const)("the %s mode", (mode) => {
  it("draws headings, text styles, formulas and chips in place of their markup", async () => {
    const { view, put } = await open(mode);
    put(0);
    // The heading's number, drawn before it with its look, is a widget of the blocks.
    const title = ":not(.cm-heading-number)";
    const heading = view.contentDOM.querySelector(`.cm-rendered-heading${title}`);
    expect(heading?.textContent).toBe("Welcome");
    expect(
      view.contentDOM.querySelector(
        `.cm-rendered-heading-2${title}, .cm-rendered-heading-1${title}`,
      ),
    ).toBe(heading);
    expect(shown(view)).not.toMatch(/\\section|\\emph|\\textbf|\\cite|\\ref|\$/);
    const styled = mode === "blocks" ? ["rendered"] : ["visual"];
    expect(view.contentDOM.querySelector(`.cm-${styled[0]}-italic`)?.textContent).toBe("slanted");
    expect(view.contentDOM.querySelector(`.cm-${styled[0]}-bold`)?.textContent).toBe("strong");
    expect(view.contentDOM.querySelector(".cm-math .katex")).not.toBeNull();
    const editable = view.contentDOM
      .querySelector(".cm-math")
      ?.classList.contains("cm-math-editable");
    expect(editable).toBe(mode === "visual");
    const chips = [...view.contentDOM.querySelectorAll(".cm-chip")].map((chip) => chip.className);
    expect(chips).toEqual([
      expect.stringContaining("cm-chip-cite"),
      expect.stringContaining("cm-chip-ref"),
    ]);
    expect(view.state.doc.toString()).toBe(PAPER);
  });

  it("draws a name that a \\let before the body gives a command as that command, everywhere", async () => {
    const main = [
      "\\documentclass{article}",
      "\\input{macros}",
      "\\let\\strong\\textbf",
      "\\begin{document}",
      "\\section{The \\strong{tide}}",
      "The \\strong{height} of the \\slant{neap}.",
      "\\Sub{Depths}",
      "",
      "\\begin{table}",
      "\\caption{Readings of the \\slant{flow}}",
      "\\begin{tabular}{ll}",
      "\\strong{high} & low \\\\",
      "\\end{tabular}",
      "\\end{table}",
      "\\end{document}",
      "",
    ].join("\n");
    await loadTypesetter();
    const { editor } = await openEditor(
      { "main.tex": main, "macros.tex": "\\let\\slant\\emph\n\\let\\Sub\\subsection\n" },
      mode,
    );
    const { view } = editor;
    view.dispatch({ selection: { anchor: main.indexOf("\\end{document}") } });
    const texts = (selector: string) =>
      [...view.dom.querySelectorAll(selector)].map((element) => element.textContent);
    const look = mode === "blocks" ? "rendered" : "visual";
    await expect.poll(() => texts(`.cm-content .cm-${look}-bold`)).toEqual(["tide", "height"]);
    expect(texts(`.cm-content .cm-${look}-italic:not(.cm-block-caption *)`)).toEqual(["neap"]);
    expect(texts(".cm-block-caption .cm-visual-italic")).toEqual(["flow"]);
    expect(texts(".cm-table-cell .cm-table-bold")).toEqual(["high"]);
    expect(texts(".cm-rendered-heading-3:not(.cm-heading-number)")).toEqual(["Depths"]);
    expect(texts(".cm-heading-number")).toEqual(["1", "1.1"]);
    expect(view.dom.querySelector(".cm-chip")).toBeNull();
    expect(view.state.doc.toString()).toBe(main);
  });

  it("steps the cursor through the line without sticking, and changes nothing", async () => {
    const { view, at, put } = await open(mode);
    const line = view.state.doc.lineAt(at("Some"));
    put(line.from);
    const seen = [line.from];
    while (view.state.selection.main.head < line.to) {
      cursorCharRight(view);
      const head = view.state.selection.main.head;
      expect(head).toBeGreaterThan(seen.at(-1) ?? 0);
      seen.push(head);
    }
    expect(view.state.doc.toString()).toBe(PAPER);
  });

  it("keeps a chip, a formula and styled text's last word on one line with the punctuation they touch", async () => {
    const { view, put } = await open(
      mode,
      PAPER.replace("See \\cite{knuth}", "See (\\cite{knuth})").replace(
        "\\textbf{strong} words,",
        "\\textbf{very strong}, words",
      ),
    );
    put(0);
    const kept = [...view.contentDOM.querySelectorAll(".cm-nowrap")].map((mark) => [
      mark.querySelector(".cm-chip, .cm-math") !== null,
      mark.textContent,
    ]);
    expect(kept).toEqual([
      [false, "strong, "],
      [true, "([knuth]) "],
      [true, "??."],
    ]);
  });

  it("shows the source of a piece written over two lines, which no drawing may stand for", async () => {
    const text = PAPER.replace("\\cite{knuth}", "\\cite{knuth,\n  lamport}");
    const { view, put } = await open(mode, text);
    put(0);
    expect(view.contentDOM.querySelector(".cm-chip-cite")).toBeNull();
    expect(shown(view)).toContain("\\cite{knuth,");
    expect(view.contentDOM.querySelector(".cm-chip-ref")).not.toBeNull();
  });

  it("hides the cases of an \\ifcase that its value leaves out, over several lines too", async () => {
    const errors = vi.spyOn(console, "error");
    const cases = ["Now \\ifcase\\mode\\or", "  One\\or Two\\or", "  Three\\fi\\ end.", ""];
    const text = paperOf(cases).replace("\\begin", "\\newcommand\\mode{3}\n\\begin");
    const { view, put } = await open(mode, text);
    put(0);
    // Blocks mode shows every case, with its markup as marks; Visual mode the one in use.
    await expect
      .poll(() => shown(view))
      .toMatch(mode === "visual" ? /Now\s*Three end\./ : /One.*Two.*Three/);
    if (mode === "visual") expect(shown(view)).not.toMatch(/One|Two/);
    expect(errors).not.toHaveBeenCalled();
    expect(view.state.doc.toString()).toBe(text);
  });

  it("draws after typing and moving what it draws of the same text afresh", async () => {
    const lines = [
      "\\section{Tides}\\label{sec:tides}",
      "The \\emph{ocean tide} has $a = F$, as in \\cite{knuth} and \\ref{fig}.",
      "\\noindent",
      "% -----",
      "% -----",
      "Plain words, then \\textbf{strong} ones~here.",
      "",
    ];
    const text = paperOf(lines);
    const { view, at, put } = await open(mode, text);
    const type = (position: number, insert: string) =>
      view.dispatch({
        changes: { from: position, insert },
        selection: { anchor: position + insert.length },
        userEvent: "input.type",
      });
    put(at("has"));
    type(at("has"), "now ");
    type(at("ocean", 2), "x");
    put(at("$a", 1));
    type(at("Plain"), "So ");
    type(at("here."), "a ");
    put(at("strong", 3));
    type(at("ones"), "y");
    put(at("Tides", 1));
    // Each view names its highlighting classes for itself.
    const drawing = (of: EditorView) => of.contentDOM.innerHTML.replace(/ͼ\w+/g, "ͼ");
    const drawn = drawing(view);
    const again = await open(mode, view.state.doc.toString());
    again.put(view.state.selection.main.head);
    expect(drawing(again.view)).toBe(drawn);
  });

  it("reveals nothing while another view has the focus", async () => {
    const { view, at, put } = await open(mode);
    put(at("$x^2$", 1));
    view.dispatch(view.state.replaceSelection("y"), { userEvent: "input.type" });
    expect(view.contentDOM.querySelector(".cm-math .katex")).toBeNull();
    view.contentDOM.blur();
    await vi.waitFor(
      () => expect(view.contentDOM.querySelector(".cm-math .katex")).not.toBeNull(),
      { timeout: 10_000 },
    );
  });
});

describe("showing the source", () => {
  it("brings back a heading's and a formula's source while the cursor touches them in blocks mode", async () => {
    const { view, at, put } = await open("blocks");
    put(at("Welcome", 2));
    expect(shown(view)).toContain("\\section{Welcome}");
    expect(view.contentDOM.querySelector(".cm-source-heading")).not.toBeNull();
    put(at("$x^2$", 1));
    expect(shown(view)).toContain("$x^2$");
  });

  it("puts the cursor where a formula was clicked in blocks mode, which a click doesn't edit", async () => {
    const { view, at, put } = await open("blocks");
    put(0);
    const formula = view.contentDOM.querySelector<HTMLElement>(".cm-math");
    expect(formula?.classList).not.toContain("cm-math-editable");
    expect(formula?.title).toBe("");
    const after = at("$x^2$", 5);
    vi.spyOn(view, "posAtCoords").mockReturnValue(after);
    formula?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.selection.main).toMatchObject({ anchor: after, head: after });
    expect(shown(view)).toContain("$x^2$");
    expect(view.state.doc.toString()).toBe(PAPER);
  });

  describe("in visual mode, to the cursor in a piece once the user typed into it", () => {
    const text = PAPER.replace("See \\cite{knuth}", "See \\frobnicate{fast} \\cite{knuth}").replace(
      "\\ref{fig}.",
      "\\ref{fig}\\footnote{An aside}.",
    );
    const drawn = (view: EditorView, selector: string) =>
      view.contentDOM.querySelector(selector) !== null;
    const source = (view: EditorView) =>
      view.contentDOM.querySelector(".cm-visual-source")?.textContent ?? null;
    it.each([
      ["a command", "\\frobnicate{fast}", 3, ".cm-visual-command", "\\frzobnicate{fast}"],
      ["a formula", "$x^2$", 1, ".cm-math", "$zx^2$"],
      ["a citation", "\\cite{knuth}", 6, ".cm-chip-cite", "\\cite{zknuth}"],
      ["a footnote", "\\footnote{An aside}", 13, ".cm-visual-footnote", "\\footnote{An zaside}"],
    ])("%s", async (_name, needle, offset, selector, typed) => {
      const { view, at, put } = await open("visual", text);
      put(at(needle, offset));
      expect([drawn(view, selector), source(view)]).toEqual([true, null]);
      view.dispatch(view.state.replaceSelection("z"), { userEvent: "input.type" });
      expect(source(view)).toBe(typed);
      // Typing beside a piece shows nothing.
      put(at(typed));
      view.dispatch(view.state.replaceSelection("y "), { userEvent: "input.type" });
      expect(source(view)).toBe(typed);
      put(at("Some"));
      expect([drawn(view, selector), source(view)]).toEqual([true, null]);
      put(at(typed, offset));
      expect([drawn(view, selector), source(view)]).toEqual([true, null]);
    });
  });

  it("keeps the markup hidden in visual mode and steps over it", async () => {
    const { view, at, put } = await open("visual");
    put(at("\\emph"));
    cursorCharRight(view);
    expect(view.state.selection.main.head).toBe(at("slanted"));
    expect(shown(view)).not.toContain("\\emph");
  });
});

describe("text of the document", () => {
  const HOSTILE = [
    "\\section{<img src=x onerror=alert(1)>}",
    "\\textbf{<img src=x onerror=alert(1)>} % <img src=x onerror=alert(1)>",
    "$\\href{javascript:alert(1)}{x}$ and \\url{javascript:alert(1)}",
    "By \\hostile{} and \\footnote{<img src=x onerror=alert(1)>}.",
    "\\begin{figure}",
    "  \\includegraphics{plot}",
    "  \\caption{<img src=x onerror=alert(1)>}",
    "\\end{figure}",
    "",
  ].join("\n");

  it.each(["blocks", "visual"] as const)("stays text in %s mode", async (mode) => {
    const text = `\\documentclass{article}\n\\newcommand{\\hostile}{<img src=x onerror=alert(1)>}\n\\begin{document}\n${HOSTILE}\\end{document}\n`;
    const { view } = await open(mode, text);
    view.dispatch({ selection: { anchor: text.length } });
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelector(`.cm-${mode}-macro`)?.textContent).toBe(
        "<img src=x onerror=alert(1)>",
      ),
    );
    expect(view.dom.querySelector("img:not(.cm-widgetBuffer), [onerror]")).toBeNull();
    const title = view.contentDOM.querySelector(".cm-rendered-heading:not(.cm-heading-number)");
    expect(title?.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(view.dom.querySelector("a[href]")).toBeNull();
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe.each(["blocks", "visual"] as const)("escaped characters in %s mode", (mode) => {
  // What pdflatex prints of each line: a control symbol such as `\}` keeps the blank after it,
  // a control word such as `\textbackslash` or `\ss` takes it, and an accent over nothing
  // prints the accent alone.
  const LINES: [string, string][] = [
    [String.raw`Type \textbackslash\{x\} now`, String.raw`Type \{x} now`],
    [String.raw`\textbackslash{}emph\{x\} and`, String.raw`\emph{x} and`],
    [String.raw`a \% b \& c \#d \_ e \$ f \{ g \} h`, "a % b & c #d _ e $ f { g } h"],
    [String.raw`i \~{} j \^{} k \'{}l \ss m`, "i \u02dc j \u02c6 k \u00b4l ßm"],
    [String.raw`5\,\% n`, "5\u2009% n"],
  ];

  it("show what TeX prints of them, the blanks after them included", async () => {
    const text = paperOf(LINES.flatMap(([line]) => [line, ""]));
    const { view, at, put } = await open(mode, text);
    put(text.length);
    for (const [line, printed] of LINES) expect(lineOf(view, at(line))).toBe(printed);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("quiet lines in blocks mode", () => {
  const body = [
    "Text.",
    "\\noindent",
    "% -----",
    "% -----",
    "  ",
    "More % a note",
    "% a remark",
    "",
  ];
  const text = paperOf(body);

  it("fades markup lines, turns rule comments into a rule and folds the second, and marks comment lines", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("Text."));
    const classOf = (number: number) => {
      const { node, offset } = view.domAtPos(view.state.doc.line(number).from);
      const inside = node instanceof Element ? node : node.parentElement;
      const element = inside === view.contentDOM ? view.contentDOM.children[offset] : inside;
      return element?.closest(".cm-line")?.className ?? "";
    };
    const first = view.state.doc.lineAt(at("\\noindent")).number;
    expect(classOf(first)).toContain("cm-blocks-quiet-line");
    expect(classOf(first + 1)).toContain("cm-blocks-rule-line");
    expect(classOf(first + 2)).toContain("cm-blocks-fold-line");
    expect(classOf(first + 3)).toContain("cm-blocks-blank-line");
    expect(view.contentDOM.querySelector(".cm-blocks-blank-text")?.textContent).toBe("  ");
    expect(classOf(first + 4)).not.toContain("cm-blocks-comment-line");
    expect(classOf(first + 5)).toContain("cm-blocks-comment-line");
    expect(view.contentDOM.querySelector(".cm-blocks-comment-sign")?.textContent).toBe("%");
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("comments in blocks mode", () => {
  const body = [
    "Tides rise. %%%%----",
    "%%   The next part   ====",
    "Words % said %%",
    "%   spaced   words \t apart  ---",
    "",
  ];
  const text = paperOf(body);

  it("lose a trailing frame of signs, their own frame and the gaps among their words, until the cursor is on their line", async () => {
    const { view, at, put } = await open("blocks", text);
    const lineText = (needle: string) => lineOf(view, at(needle));
    put(at("\\end{document}"));
    expect(lineText("Tides")).toBe("Tides rise.");
    expect(lineText("The next")).toBe("%% The next part");
    expect(lineText("Words")).toBe("Words % said");
    expect(lineText("spaced")).toBe("% spaced words apart");
    put(at("Tides"));
    expect(lineText("Tides")).toBe("Tides rise. %%%%----");
    put(at("spaced"));
    expect(lineText("spaced")).toBe(body[3]);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("markup in blocks mode", () => {
  const LINES: [source: string, shown: string][] = [
    ["{\\bf bold} {\\large big \\itshape tall} plain", "∙bold ∙big ∙tall plain"],
    ["\\setcounter{page}{3} \\vspace*{2em} \\noindent text \\label{x}", "∙page3∙2em∙text ∙x"],
    ["One\\\\ two\\\\[2pt] three", "One↵two↵three"],
    // A definition shows as it is written.
    [
      "\\newcommand{\\me}{Ada}\\def\\you{Bo} \\enquote{a \\enquote{b} c}",
      "\\newcommand{\\me}{Ada}\\def\\you{Bo} “a ‘b’ c”",
    ],
    // A test's compared commands are markup with it, also a macro that has a value.
    ["\\ifnum\\me>3 big\\else small\\fi, \\ifx\\me\\you same\\fi", "∙>3 big∙small∙, ∙same∙"],
    ["\\ifcase \\me zero\\fi \\ifdefined\\them there\\fi", "∙zero∙∙there∙"],
    ["\\def\\two{2}\\ifcase\\two zero\\or one\\else many\\fi", "\\def\\two{2}∙zero∙one∙many∙"],
    // The markup of a stretch that a conditional hides is quieted as its words are.
    ["\\ifcase\\two \\emph{zero}\\or \\vspace{1em}one\\else many\\fi", "∙∙{zero}∙∙1emone∙many∙"],
    // Dots and dashes show as typed.
    [
      "\\quotedblbase{}Wort\\grqq{} \\ldots so\\textemdash or\\textendash \\dots{} \\ss",
      "„Wort“ ...so–or–... ß",
    ],
  ];
  const text = paperOf([...LINES.map(([source]) => source), ""]);

  it("draws a command as a dot or a line break sign, with what it says, until the cursor is on it", async () => {
    const { view, at, put } = await open("blocks", text);
    const lineText = (needle: string) => lineOf(view, at(needle));
    put(at("\\end{document}"));
    expect(LINES.map(([source]) => lineText(source))).toEqual(LINES.map(([, shown]) => shown));
    put(at("\\noindent", 3));
    expect(lineText("\\setcounter")).toBe("∙page3∙2em\\noindent text ∙x");
    put(at("\\ifnum", 2));
    expect(lineText("\\ifnum")).toBe("\\ifnum\\me>3 big∙small∙, ∙same∙");
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("values in blocks mode", () => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage{acronym}",
    "\\newcommand{\\boxy}{\\fbox{hi}}",
    "\\newcommand{\\term}[1]{\\textbf{#1}}",
    "\\begin{document}",
    "A \\boxy{} and a \\term{tide}, with \\acs{ssh}.",
    "\\end{document}",
    "",
  ].join("\n");

  it("mark a macro's value, frame a boxed one whole, and mark an acronym without an entry", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("\\end{document}"));
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelectorAll(".cm-blocks-macro")).toHaveLength(2),
    );
    const [boxed, term] = view.contentDOM.querySelectorAll(".cm-blocks-macro");
    expect([boxed.textContent, term.textContent]).toEqual(["hi", "tide"]);
    expect(boxed.classList).toContain("cm-blocks-macro-boxed");
    expect(term.classList).not.toContain("cm-blocks-macro-boxed");
    expect(boxed.querySelector(".cm-visual-box")).toBeNull();
    const unknown = view.contentDOM.querySelector(".cm-blocks-acronym-undefined");
    expect(unknown?.textContent).toBe("ssh");
    expect(view.contentDOM.querySelector(".cm-visual-acronym-unknown")).toBeNull();
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("declared styles in blocks mode", () => {
  const STYLED: [source: string, text: string, style: string][] = [
    ["{\\bf bold} plain", "bold", "font-weight: 600"],
    ["{\\em slanted} plain", "slanted", "font-style: italic"],
    ["\\Huge huge", "huge", "font-size: 1.75em; letter-spacing: -0.03em; line-height: 1.3"],
    ["\\large large", "large", "font-size: 1.1em; letter-spacing: -0.03em; line-height: 1.3"],
    ["\\tiny tiny", "tiny", "font-size: 0.5em"],
    // The one-letter declarations start afresh, and typewriter type only leaves sans.
    ["\\bfseries\\em fresh", "fresh", "font-style: italic"],
    ["\\sffamily\\ttfamily serif", "serif", ""],
    ["\\sf\\scshape sans", "sans", "font-family: var(--font-ui); font-variant-caps: small-caps"],
  ];
  const text = paperOf([...STYLED.flatMap(([source]) => [source, ""]), ""]);

  it("mark the text under a declaration with the sizes and flags it sets", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("\\end{document}"));
    const styled = [...view.contentDOM.querySelectorAll(".cm-blocks-styled")].map((mark) => [
      mark.textContent?.trim(),
      mark.getAttribute("style")?.replace(/;$/, "") ?? "",
    ]);
    expect(styled).toEqual(STYLED.map(([, shown, style]) => [shown, style]));
    expect(view.contentDOM.querySelector(".cm-rendered-bold, .cm-rendered-italic")).toBeNull();
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe.each(["blocks", "visual"] as const)("blanks in %s mode", (mode) => {
  const line = "Two  spaces.\tA tab, \\textbf{in  bold} $a  b$ and  % a  note";
  const text = paperOf([line, "\\begin{verbatim}", "a    b", "\\end{verbatim}", ""]);

  it("show a run within a line of text as one, until the cursor is on the line or in the run", async () => {
    const { view, at, put } = await open(mode, text);
    const lineText = (needle: string) => lineOf(view, at(needle));
    put(at("\\end{document}"));
    // Visual mode draws the comment as a mark, without the blanks before it.
    const end = mode === "blocks" ? " and {2}% a note$" : " and$";
    expect(lineText("Two")).toMatch(new RegExp(`^Two spaces\\. A tab, in bold .*${end}`));
    expect(lineText("a    b")).toBe("a    b");
    put(at("Two") + 4);
    const shown =
      mode === "blocks" ? /^Two {2}spaces\.\tA tab, in {2}bold/ : /^Two {2}spaces\. A tab, in bold/;
    expect(lineText("Two")).toMatch(shown);
    expect(view.state.doc.toString()).toBe(text);
  });
});

it("shows the blanks of a line in visual mode once the user types on it", async () => {
  const text = paperOf(["Two  spaces and \\textbf{in  bold}.", "Next  line.", ""]);
  const { view, at, put } = await open("visual", text);
  put(at("bold", 2));
  expect(lineOf(view, at("Two"))).toBe("Two spaces and in bold. Next line.");
  view.dispatch(view.state.replaceSelection("x"), { userEvent: "input.type" });
  expect(lineOf(view, at("Two"))).toMatch(/^Two {2}spaces and in {2}boxld\./);
  put(at("Next"));
  expect(lineOf(view, at("Two"))).toBe("Two spaces and in boxld. Next line.");
});

describe("setup commands in blocks mode", () => {
  const body = [
    "\\markboth{Tides~and waves}{Tides~and waves} Text.",
    "\\hypersetup{",
    "  colorlinks}",
    "",
  ];
  const text = paperOf(body);

  it("are named with what they set when they have their line, and show their source at the cursor", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("\\end{document}"));
    const label = view.contentDOM.querySelector<HTMLElement>(".cm-blocks-setup");
    expect(label?.textContent).toBe("∙ markboth Tides and waves");
    expect(label?.querySelector(".cm-blocks-setup-detail")?.textContent).toBe("Tides and waves");
    expect(label?.title).toBe("\\markboth{Tides~and waves}{Tides~and waves}");
    label?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.selection.main.head).toBe(at("\\markboth"));
    expect(labels(view)).toEqual(["∙ hypersetup colorlinks"]);
    expect(view.contentDOM.querySelector(".cm-blocks-markup")?.textContent).toContain("\\markboth");
    expect(view.state.doc.toString()).toBe(text);
  });

  it("stand for all their lines as one label, and give the lines back when the cursor enters", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("\\end{document}"));
    expect(labels(view)).toEqual(["∙ markboth Tides and waves", "∙ hypersetup colorlinks"]);
    const label = [...view.contentDOM.querySelectorAll<HTMLElement>(".cm-blocks-setup")][1];
    expect(label.title).toBe("\\hypersetup{\n  colorlinks}");
    expect(shown(view)).not.toContain("colorlinks}");
    // The arrows step over the label onto its edge, which shows the source.
    put(at("\\hypersetup") - 1);
    cursorCharRight(view);
    expect(view.state.selection.main.head).toBe(at("\\hypersetup"));
    await vi.waitFor(() => expect(labels(view)).toEqual(["∙ markboth Tides and waves"]), 10_000);
    expect(shown(view)).toContain("colorlinks}");
    put(at("colorlinks", 4));
    expect(labels(view)).toEqual(["∙ markboth Tides and waves"]);
    const lines = [...view.contentDOM.querySelectorAll(".cm-line")];
    const quiet = lines.filter((line) => line.classList.contains("cm-blocks-quiet-line"));
    expect(quiet.map((line) => line.textContent)).toEqual(["\\hypersetup{", "colorlinks}"]);
    view.contentDOM.blur();
    await vi.waitFor(() => expect(labels(view)).toHaveLength(2), 10_000);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("a line with one \\hfill in visual mode", () => {
  const body = [
    "\\textbf{Engineer} \\hfill \\emph{2019 -- 2024}",
    "Left \\hfill middle \\hfill right",
    "Nothing after \\hfill % a note",
    "",
  ];
  const text = paperOf(body);

  it("sets the rest of the line, as one piece, against the right margin", async () => {
    const { view, at, put } = await open("visual", text);
    put(at("\\end{document}"));
    const pushed = [...view.contentDOM.querySelectorAll(".cm-visual-hfill-push")];
    expect(pushed.map((rest) => rest.textContent)).toEqual(["2019 – 2024"]);
    expect(pushed[0].closest(".cm-line")?.classList).toContain("cm-visual-hfill-line");
    expect(view.contentDOM.querySelectorAll(".cm-visual-hfill-line")).toHaveLength(1);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("a change of mode", () => {
  it("draws the pieces anew, so that they act as the new mode's", async () => {
    const text = PAPER.replace(
      "\\begin{document}",
      "\\newcommand{\\me}{Ada}\n\\begin{document}",
    ).replace("as well.", "as well, by \\me{}.");
    const { view, put } = await open("blocks", text);
    put(0);
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelector(".cm-blocks-macro")).not.toBeNull(),
    );
    settings.update("editorMode", "visual");
    flushSync();
    await vi.waitFor(() =>
      expect(view.contentDOM.querySelector(".cm-visual-macro")).not.toBeNull(),
    );
    expect(view.contentDOM.querySelector(".cm-blocks-macro")).toBeNull();
  });
});

describe("the markup label in visual mode", () => {
  it("names the hidden markup of the cursor's line, and of no other", async () => {
    const text = PAPER.replace("See \\cite", "\\noindent\\vspace{1em} See \\cite");
    const { view, at, put } = await open("visual", text);
    const label = () => view.contentDOM.querySelector(".cm-visual-markup")?.textContent ?? null;
    put(at("See", 2));
    expect(label()).toBe("\\noindent\\vspace{1em}");
    put(at("Some", 2));
    expect(label()).toBeNull();
    view.contentDOM.blur();
    put(at("See", 2));
    await vi.waitFor(() => expect(label()).toBeNull());
  });

  it("stays with the line of the last press while the mouse button is held", async () => {
    const text = PAPER.replace("See \\cite", "\\noindent See \\cite");
    const { view, at, put } = await open("visual", text);
    const label = () => view.contentDOM.querySelector(".cm-visual-markup")?.textContent ?? null;
    put(at("Some", 2));
    view.contentDOM.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    // The drag reaches the line of the markup, which is not named until the button goes up.
    put(at("See", 2));
    expect(label()).toBeNull();
    window.dispatchEvent(new MouseEvent("mouseup", { button: 0 }));
    expect(label()).toBe("\\noindent");
    view.contentDOM.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    put(at("Some", 2));
    expect(label()).toBe("\\noindent");
    window.dispatchEvent(new FocusEvent("blur"));
    expect(label()).toBeNull();
  });
});

describe("the pieces of visual mode", () => {
  it("draw a command by name and arguments, an empty formula, tight chips and the active style", async () => {
    const text = PAPER.replace(
      "See \\cite{knuth}",
      "See \\frobnicate{fast} \\( \\) (\\cite{knuth})",
    );
    const { view, at, put } = await open("visual", text);
    put(at("slanted", 2));
    const command = view.contentDOM.querySelector(".cm-visual-command");
    expect(command?.querySelector(".cm-visual-command-name")?.textContent).toBe("\\frobnicate");
    expect(command?.querySelector(".cm-visual-command-detail")?.textContent).toBe("{fast}");
    expect(command?.getAttribute("title")).toBe("\\frobnicate{fast}");
    const empty = view.contentDOM.querySelector(".cm-math-empty");
    expect(empty?.textContent).toBe("Equation");
    expect(empty?.getAttribute("aria-label")).toBe("Empty equation");
    const chip = view.contentDOM.querySelector(".cm-chip-cite");
    expect(chip?.classList.contains("cm-chip-tight-start")).toBe(true);
    expect(chip?.classList.contains("cm-chip-tight-end")).toBe(true);
    expect(view.contentDOM.querySelector(".cm-visual-active")?.textContent).toBe("slanted");
    put(at("See"));
    expect(view.contentDOM.querySelector(".cm-visual-active")).toBeNull();
    expect(view.state.doc.toString()).toBe(text);
  });
  it("draw a comment after text as a mark, and give its source to a press until the cursor leaves", async () => {
    const text = PAPER.replace("See ", "Said here.   % a note\nJoined%\nSee ");
    const { view, at, put } = await open("visual", text);
    put(0);
    expect(lineOf(view, at("Said"))).toMatch(/ Said here\.$/);
    const mark = view.contentDOM.querySelector(".cm-visual-comment");
    expect(mark?.getAttribute("aria-label")).toBe("Comment: a note");
    expect(lineOf(view, at("Joined"))).toBe("Joined");
    mark?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.selection.main.head).toBe(at("% a note", 1));
    expect(lineOf(view, at("Said"))).toMatch(/ Said here\. {3}% a note$/);
    put(0);
    expect(lineOf(view, at("Said"))).toMatch(/ Said here\.$/);
    expect(view.state.doc.toString()).toBe(text);
  });

  it("draw space, rules and a line break within a line at their sizes", async () => {
    const text = PAPER.replace(
      "See ",
      "One\\\\ two \\hspace{24pt} three \\rule{36pt}{1pt} four. See ",
    );
    const { view, put } = await open("visual", text);
    put(0);
    const layout = [...view.contentDOM.querySelectorAll(".cm-visual-layout")].map((mark) => [
      mark.className,
      (mark as HTMLElement).style.width,
      mark.getAttribute("aria-hidden"),
    ]);
    expect(layout).toEqual([
      ["cm-visual-layout cm-visual-break", "", "true"],
      ["cm-visual-layout cm-visual-hspace", "2em", "true"],
      ["cm-visual-layout cm-visual-rule", "3em", "true"],
    ]);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("a heading's label", () => {
  const text = PAPER.replace("\\section{Welcome}", "\\section{Welcome}\\label{sec:w} % first");

  it("is hidden in blocks mode while the cursor is away from the heading", async () => {
    const { view, at, put } = await open("blocks", text);
    put(at("Some"));
    expect(shown(view)).not.toContain("\\label{sec:w}");
    put(at("Welcome", 2));
    expect(shown(view)).toContain("\\label{sec:w}");
  });

  it.each(["blocks", "visual"] as const)(
    "takes a click after it in %s mode to the end of the title",
    async (mode) => {
      const { view, at } = await open(mode, text);
      view.dispatch({ selection: { anchor: at(" % first") }, userEvent: "select.pointer" });
      expect(view.state.selection.main.head).toBe(at("}\\label"));
      view.dispatch({ selection: { anchor: at("Some", 2) }, userEvent: "select.pointer" });
      expect(view.state.selection.main.head).toBe(at("Some", 2));
    },
  );
});

describe("a real document's macros and definitions", () => {
  const LOGO = String.raw`\DeclareRobustCommand{\logo}{{\fontseries{sbc}\selectfont\boldmath%
        L\kern-.25em% -.36
        {\sbox\z@ T%
         \vbox to\ht\z@{\hbox{\check@mathfonts
                              \fontsize\sf@size\z@
                              \math@fontsfalse\selectfont
                              A}%
                        \vss}%
        }%
        \kern-.15em%
        \TeX\kern.15em2}}`;
  const text = `\\documentclass{article}\n\\makeatletter\n${LOGO}\n\\makeatother\n\\begin{document}\n\\renewcommand{\\thefootnote}{\\fnsymbol{footnote}}\n\\section{\\logo-Guide}\n\\logo-Guide in short.\n\n\\LaTeXe{} and \\XeLaTeX{} too.\n\n{\\fontfamily{lmss}\\fontseries{sbc}\\selectfont Sans words}\n\\end{document}\n`;

  it.each(["blocks", "visual"] as const)(
    "show in %s mode what the macro prints, and a definition line as its source",
    async (mode) => {
      const { view, at, put } = await open(mode, text);
      put(at("\\end{document}"));
      await vi.waitFor(() =>
        expect(lineOf(view, at("\\logo-Guide in"))).toBe("LATeX2-Guide in short."),
      );
      expect(lineOf(view, at("\\section"))).toMatch(/LATeX2-Guide$/);
      expect(lineOf(view, at("\\LaTeXe"))).toBe("LaTeX2ε and XeLaTeX too.");
      // The font commands of the body print nothing either; Blocks mode marks them as it marks
      // other markup, a dot with what it says.
      const sans = mode === "blocks" ? "∙lmss∙sbc∙Sans words" : "Sans words";
      expect(lineOf(view, at("Sans words"))).toBe(sans);
      if (mode === "blocks")
        expect(lineOf(view, at("\\renewcommand"))).toBe(
          "\\renewcommand{\\thefootnote}{\\fnsymbol{footnote}}",
        );
      expect(view.state.doc.toString()).toBe(text);
    },
  );
});

describe("macros that call macros", () => {
  const text = String.raw`\documentclass{article}
\newcommand*{\cs}[1]{\texttt{\textbackslash#1}}
\makeatletter
\newcommand*{\cmd}[1]{\cs{\expandafter\@gobble\string#1}}
\makeatother
\newcommand*{\meta}[1]{\textlangle\textsl{#1}\textrangle}
\newcommand*{\marg}[1]{\texttt{\{}\meta{#1}\texttt{\}}}
\newcommand\exb{\end{minipage}\kern 1cm\begin{minipage}[t]{8cm}\sloppy }
\begin{document}
Use \cmd{\cite}\marg{key} here.
\exb
\end{document}
`;

  it.each(["blocks", "visual"] as const)(
    "show in %s mode what TeX prints, also through a macro inside another",
    async (mode) => {
      const { view, at, put } = await open(mode, text);
      put(at("\\end{document}"));
      await vi.waitFor(() =>
        expect(lineOf(view, at("Use"))).toMatch(/^Use \\cite\{⟨key⟩\} here\./),
      );
      expect(lineOf(view, at("\\exb"))).not.toMatch(/\\|minipage|cm/);
      expect(view.state.doc.toString()).toBe(text);
    },
  );
});

describe.each(["blocks", "visual"] as const)("numbers from a build in %s mode", (mode) => {
  const filler = Array.from({ length: 400 }, (_, index) => `Words of paragraph ${index}.\n`);
  const text = paperOf([
    "\\section{Near}\\label{sec:near}",
    "As Section~\\ref{sec:near} shows.",
    "",
    ...filler,
    "\\section{Far}\\label{sec:far}",
    "As Section~\\ref{sec:far} shows.",
    "",
  ]);
  const aux = (near: number, far: number) =>
    `\\newlabel{sec:near}{{${near}}{1}}\\newlabel{sec:far}{{${far}}{9}}`;

  /** The decoration sets that the editor draws from, as they are now. */
  const drawnSets = (view: EditorView) =>
    view.state
      .facet(EditorView.decorations)
      .map((source) => (typeof source === "function" ? source(view) : source));

  it("are taken in without drawing the lines again unless those show one of them", async () => {
    // Dimming draws the lines around the cursor's paragraph anew in every update.
    settings.update("dimParagraphs", false);
    onTestFinished(() => settings.update("dimParagraphs", true));
    const { view, session, core, put } = await open(mode, text);
    put(0);
    const chip = () => view.contentDOM.querySelector(".cm-chip")?.textContent;
    core.outputs.set("main.aux", aux(1, 2));
    await session.references.loadMarks();
    flushSync();
    expect(chip()).toContain("1");

    // A build that brings what the last one did leaves the editor as it is.
    const state = view.state;
    await session.references.loadMarks();
    flushSync();
    expect(view.state).toBe(state);

    // A new number of a label far out of view leaves the drawing in view as it is.
    const before = drawnSets(view);
    core.outputs.set("main.aux", aux(1, 3));
    await session.references.loadMarks();
    flushSync();
    expect(session.references.labels.get("sec:far")).toBe("3");
    drawnSets(view).forEach((set, index) => expect(set).toBe(before[index]));

    core.outputs.set("main.aux", aux(4, 3));
    await session.references.loadMarks();
    flushSync();
    expect(chip()).toContain("4");
  });
});
