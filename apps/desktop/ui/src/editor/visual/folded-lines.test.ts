// @vitest-environment jsdom
import { cursorCharLeft, cursorCharRight, redo, undo } from "@codemirror/commands";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { FindController } from "../source/find/controller";
import { lineLook } from "./folded-lines";
import { describe, expect, it, vi } from "vitest";

const BODY = ["First words.", "% a remark", "\\noindent", "Second words.", ""].join("\n");
const wrap = (body: string) =>
  `\\documentclass{article}\n\\begin{document}\n${body}\\end{document}\n`;

async function open(body = BODY) {
  const text = wrap(body);
  const { editor } = await openEditor({ "main.tex": text }, "visual");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  const put = (position: number) => view.dispatch({ selection: { anchor: position } });
  return { view, at, put, text };
}

function press(view: EditorView, key: string, modifiers: KeyboardEventInit = {}): boolean {
  return runScopeHandlers(view, new KeyboardEvent("keydown", { key, ...modifiers }), "editor");
}

/** The keys that delete at the edge of hidden lines, there taking only the line break. */
const JOINING_KEYS = [
  { name: "Backspace", key: "Backspace", edge: "start", typed: "", modifiers: {} },
  {
    name: "Shift+Backspace",
    key: "Backspace",
    edge: "start",
    typed: "",
    modifiers: { shiftKey: true },
  },
  {
    name: "Ctrl+Backspace",
    key: "Backspace",
    edge: "start",
    typed: "",
    modifiers: { ctrlKey: true },
  },
  { name: "Delete", key: "Delete", edge: "end", typed: "", modifiers: {} },
  { name: "Ctrl+Delete", key: "Delete", edge: "end", typed: "", modifiers: { ctrlKey: true } },
  // What was just typed at the edge stays on the line it was typed on.
  { name: "Backspace", key: "Backspace", edge: "start", typed: "Z", modifiers: {} },
  { name: "Delete", key: "Delete", edge: "end", typed: "Z", modifiers: {} },
];

const shown = (view: EditorView) => view.contentDOM.textContent ?? "";

/** The drawn line that holds `position`. */
function lineOf(view: EditorView, position: number): HTMLElement | null {
  const { node } = view.domAtPos(position);
  const element = node instanceof Element ? node : node.parentElement;
  return element?.closest<HTMLElement>(".cm-line") ?? null;
}

describe("the hidden lines of visual mode", () => {
  it("hides a comment line and a markup line, and shows the comment as a remark", async () => {
    const { view, put, at } = await open();
    put(at("First"));
    expect(shown(view)).not.toContain("noindent");
    const remark = view.contentDOM.querySelector(".cm-visual-remark");
    expect(remark?.querySelector(".cm-visual-hover-text")?.textContent).toBe("a remark");
    expect(view.contentDOM.querySelector(".cm-line:has(.cm-visual-remark)")?.textContent).toContain(
      "Second words.",
    );
  });

  it("takes the comment at the end of the remark's line into the remark, until the user types into it", async () => {
    const { view, put, at } = await open(BODY.replace("Second words.", "Second words. % mine"));
    const remarks = () =>
      [...view.contentDOM.querySelectorAll(".cm-visual-remark .cm-visual-hover-text")].map(
        (text) => text.textContent,
      );
    put(at("First"));
    expect(remarks()).toEqual(["a remark", "mine"]);
    expect(view.contentDOM.querySelector(".cm-visual-comment")).toBeNull();
    expect(shown(view)).not.toContain("% mine");
    put(at("% mine") + 2);
    expect(remarks()).toEqual(["a remark", "mine"]);
    view.dispatch(view.state.replaceSelection("y"), { userEvent: "input.type" });
    expect(remarks()).toEqual(["a remark"]);
    expect(view.contentDOM.querySelector(".cm-visual-comment-source")?.textContent).toBe("% ymine");
    put(at("First"));
    await vi.waitFor(() => expect(remarks()).toEqual(["a remark", "ymine"]));
    expect(shown(view)).not.toContain("% ymine");
  });

  it("tells the comments of a gap line and of a drawn figure's line in the next line's remark", async () => {
    const figure = [
      "\\begin{figure}",
      "\\centering",
      "\\caption{A tree}",
      "\\end{figure} % redraw",
    ];
    const body = ["First words.", "\\vspace{1em} % why", "Second words.", ...figure, "Last.", ""];
    const { view, put, at } = await open(body.join("\n"));
    put(at("First"));
    const remarks = () =>
      [...view.contentDOM.querySelectorAll(".cm-visual-remark")].map((remark) =>
        [...remark.querySelectorAll(".cm-visual-hover-text")].map((text) => text.textContent),
      );
    expect(remarks()).toEqual([["why"], ["redraw"]]);
    expect(lineOf(view, at("Second"))?.querySelector(".cm-visual-remark")).not.toBeNull();
    expect(lineOf(view, at("Last"))?.querySelector(".cm-visual-remark")).not.toBeNull();
    expect(view.contentDOM.querySelector(".cm-visual-comment")).toBeNull();
    expect(lineOf(view, at("\\vspace"))?.textContent).not.toContain("why");
    // Pressing the remark shows the gap line as it is, with the cursor in its comment.
    const mark = lineOf(view, at("Second"))?.querySelector(".cm-visual-remark");
    mark?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.selection.main.head).toBe(at("% why") + 1);
    expect(lineOf(view, at("% why"))?.textContent).toContain("% why");
  });

  it("steps over the hidden lines in one arrow press each way", async () => {
    const { view, put, at } = await open();
    put(at("First words.") + "First words.".length);
    cursorCharRight(view);
    expect(view.state.selection.main.head).toBe(at("Second"));
    cursorCharLeft(view);
    expect(view.state.selection.main.head).toBe(at("First words.") + "First words.".length);
  });

  it("shows the hidden lines when the remark is pressed", async () => {
    const { view, put, at } = await open();
    put(at("First"));
    const mark = view.contentDOM.querySelector(".cm-visual-remark");
    mark?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    expect(view.state.selection.main.head).toBe(at("% a remark") + 1);
    // Every opened line shows its markup as it is, not only the one the cursor went to.
    expect(lineOf(view, at("% a remark"))?.textContent).toBe("% a remark");
    expect(lineOf(view, at("\\noindent"))?.textContent).toBe("\\noindent");
  });

  it("moves the hidden lines below when Backspace joins the lines around them", async () => {
    const { view, put, at, text } = await open();
    put(at("Second"));
    expect(press(view, "Backspace")).toBe(true);
    expect(view.state.doc.toString()).toBe(
      text.replace(
        "First words.\n% a remark\n\\noindent\nSecond words.",
        "First words.Second words.\n% a remark\n\\noindent",
      ),
    );
  });

  it.each(JOINING_KEYS)(
    "joins the lines around hidden ones on $name at the $edge of one with '$typed' typed there, moving the hidden lines below",
    async ({ key, edge, typed, modifiers }) => {
      const { view, put, at, text } = await open();
      const first = at("First words.") + "First words.".length;
      put(edge === "end" ? first : at("Second"));
      view.dispatch(view.state.replaceSelection(typed), { userEvent: "input.type" });
      if (edge === "start") put(at(`${typed}Second`));
      expect(press(view, key, modifiers)).toBe(true);
      expect(view.state.doc.toString()).toBe(
        text.replace(
          "First words.\n% a remark\n\\noindent\nSecond words.",
          `First words.${typed}Second words.\n% a remark\n\\noindent`,
        ),
      );
      expect(view.state.selection.main.head).toBe(first + (edge === "end" ? typed.length : 0));
    },
  );

  it("joins the lines around hidden ones on Backspace behind a heading's hidden markup, moving the hidden lines below", async () => {
    const body = "First words.\n% a remark\n\\noindent\n\\section{Second}\n";
    const { view, put, at, text } = await open(body);
    put(at("Second}"));
    expect(press(view, "Backspace")).toBe(true);
    expect(view.state.doc.toString()).toBe(
      text.replace(body, "First words.\\section{Second}\n% a remark\n\\noindent\n"),
    );
    expect(view.state.selection.main.head).toBe(at("Second}"));
  });

  it("selects a comment at the end of the line before instead of joining a line into it", async () => {
    const { view, put, at, text } = await open(BODY.replace("First words.", "First words. % mine"));
    put(at("Second"));
    expect(press(view, "Backspace")).toBe(true);
    expect(view.state.doc.toString()).toBe(text);
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe(
      "% mine",
    );
  });

  it("opens a gap line to the cursor on it, which shows its text and draws nothing on it", async () => {
    const { view, put, at } = await open(BODY.replace("% a remark", "  \\vspace{1em} % up"));
    const line = () => lineOf(view, at("\\vspace"));
    put(at("First"));
    expect(line()?.classList).toContain("cm-visual-gap-line");
    expect(line()?.classList).not.toContain("cm-visual-gap-open");
    expect(line()?.textContent).toBe("");
    const height = line()?.style.height;
    put(at("\\vspace") + 1);
    expect([...(line()?.classList ?? [])]).toEqual(
      expect.arrayContaining(["cm-visual-gap-line", "cm-visual-gap-open"]),
    );
    expect(line()?.style.height).toBe(height);
    expect(line()?.querySelector(".cm-visual-gap-source")?.textContent).toBe("\\vspace{1em} % up");
    expect(
      line()?.querySelector(".cm-visual-layout, .cm-visual-source, .cm-visual-markup"),
    ).toBeNull();
    put(at("Second"));
    expect(line()?.classList).not.toContain("cm-visual-gap-open");
  });

  it("keeps a hidden line hidden to the cursor on it, and shows it once it is typed on", async () => {
    const { view, put, at } = await open();
    const end = at("a remark") + "a remark".length;
    put(end);
    expect(shown(view)).not.toContain("% a remark");
    view.dispatch(view.state.replaceSelection("s"), { userEvent: "input.type" });
    expect(lineOf(view, end)?.textContent).toBe("% a remarks");
    put(at("Second"));
    expect(shown(view)).not.toContain("% a remarks");
    put(end + 1);
    expect(shown(view)).not.toContain("% a remarks");
  });

  it("shows a hidden line that an undo or a redo puts the cursor back on, until the cursor leaves it", async () => {
    const { view, put, at } = await open();
    const remark = view.contentDOM.querySelector(".cm-visual-remark");
    remark?.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    view.dispatch(view.state.replaceSelection("s"), { userEvent: "input.type" });
    put(at("Second"));
    expect(shown(view)).not.toContain("%s a remark");
    for (const [step, line] of [
      [undo, "% a remark"],
      [redo, "%s a remark"],
    ] as const) {
      step(view);
      expect(view.state.doc.lineAt(view.state.selection.main.head).text).toBe(line);
      expect(lineOf(view, view.state.selection.main.head)?.textContent).toBe(line);
      put(at("Second"));
      expect(shown(view)).not.toContain(line);
    }
  });

  it("lays the lines out as before when the first key on a line was typed", async () => {
    const { view, put, at } = await open(
      ["First words.", "% a remark", "\\noindent", "Second words.", "", "Third words.", ""].join(
        "\n",
      ),
    );
    const cases = [
      { line: "\\noindent", shows: "x\\noindent" },
      { line: "Third", shows: "xThird words." },
    ];
    for (const { line, shows } of cases) {
      const start = at(line);
      put(start);
      view.dispatch(view.state.replaceSelection("x"), { userEvent: "input.type" });
      expect(lineOf(view, start)?.textContent).toContain(shows);
    }
    expect(lineOf(view, at("x\\noindent"))?.textContent).toContain("Second words.");
  });

  it("draws the lines after typing markup key by key as an editor opened on the typed text does", async () => {
    const part = (index: number) =>
      [
        `\\section{Part ${index}}`,
        "Words that join",
        "the next line. % said after",
        "% a remark",
        "\\noindent",
        "",
        "\\vspace{1em}",
        "More words.",
        "",
      ].join("\n");
    const body = Array.from({ length: 6 }, (_, index) => part(index)).join("\n");
    const { view, put } = await open(body);
    put(
      view.state.doc.toString().indexOf("More words.", view.state.doc.toString().indexOf("Part 3")),
    );
    for (const key of "\\emph{x} % c\n\\medskip\n\n\\subsection{New}\nText ")
      view.dispatch(view.state.replaceSelection(key), { userEvent: "input.type" });
    put(0);
    // Every line's look over the whole text, and the lines drawn in view as they are drawn.
    const looks = ({ state }: EditorView) =>
      Array.from({ length: state.doc.lines }, (_, index) => {
        const line = state.doc.line(index + 1);
        return `${line.number} ${lineLook(state, line.from, line.to)}`;
      });
    const drawn = (editor: EditorView, count: number) =>
      [...editor.contentDOM.querySelectorAll(".cm-line")]
        .slice(0, count)
        .map((line) => `${line.className}|${line.textContent}`);
    const inView = (editor: EditorView) => editor.contentDOM.querySelectorAll(".cm-line").length;
    const typed = view.state.doc.toString();
    const fresh = (await openEditor({ "main.tex": typed }, "visual")).editor.view;
    fresh.dispatch({ selection: { anchor: 0 } });
    await vi.waitFor(() => {
      expect(looks(view)).toEqual(looks(fresh));
      const count = Math.min(inView(view), inView(fresh));
      expect(drawn(view, count)).toEqual(drawn(fresh, count));
    });
    const medskip = view.state.doc.lineAt(typed.indexOf("\\medskip"));
    expect(lineLook(view.state, medskip.from, medskip.to)).toBe("hidden");
  });

  it("shows a hidden line, and a formula's source, where a search finds a match", async () => {
    const { view, put, at } = await open(BODY.replace("First words.", "First $x^2$ words."));
    put(at("Second"));
    const find = new FindController(view);
    find.setSpec({ ...find.spec(), search: "noindent" });
    // The remark of the comment line above now goes with it.
    expect(lineOf(view, at("\\noindent"))?.textContent).toMatch(/^\\noindent(Comment|$)/);
    find.setSpec({ ...find.spec(), search: "x^2" });
    expect(view.contentDOM.querySelector(".cm-visual-math-source")?.textContent).toBe("$x^2$");
    expect(shown(view)).not.toContain("\\noindent");
  });

  it("shows the markup of a line made by Enter as it is, until the cursor leaves the line", async () => {
    const { view, put, at } = await open("Intro words.\\noindent Rest words.\n");
    const label = () => view.contentDOM.querySelector(".cm-visual-markup")?.textContent ?? null;
    const source = () => view.contentDOM.querySelector(".cm-visual-layout-source")?.textContent;
    put(at("Rest"));
    expect([label(), source()]).toEqual(["\\noindent", undefined]);
    put(at("\\noindent"));
    press(view, "Enter");
    expect(lineOf(view, at("Rest"))?.textContent).toBe("\\noindent Rest words.");
    expect([label(), source()]).toEqual([null, "\\noindent "]);
    put(at("Intro"));
    put(at("Rest"));
    expect([label(), source()]).toEqual(["\\noindent", undefined]);
  });

  it.each([
    ["in plain text", "Rest"],
    ["inside bold text", "bold"],
  ])(
    "shows the markup of a line typed on %s as it is, while the cursor stays on the line",
    async (_where, word) => {
      const { view, put, at } = await open("Intro text.\n\\noindent Rest \\textbf{bold} words.\n");
      const label = () => view.contentDOM.querySelector(".cm-visual-markup")?.textContent ?? null;
      const source = () => view.contentDOM.querySelector(".cm-visual-layout-source")?.textContent;
      put(at(word) + 1);
      expect([label(), source()]).toEqual(["\\noindent", undefined]);
      view.dispatch(view.state.replaceSelection("x"), { userEvent: "input.type" });
      expect([label(), source()]).toEqual([null, "\\noindent "]);
      put(at("words."));
      expect([label(), source()]).toEqual([null, "\\noindent "]);
      put(at("Intro"));
      put(at("words."));
      expect([label(), source()]).toEqual(["\\noindent", undefined]);
    },
  );

  it("joins the lines of a paragraph into one, but not a heading's, a forced break's or one into hidden lines", async () => {
    const body = [
      "\\section{Tides}",
      "The sea",
      "rises and",
      "falls.\\\\",
      "Again.",
      "\\noindent",
      "Last words.",
      "",
    ].join("\n");
    const { view, put, at, text } = await open(body);
    const line = (needle: string) => {
      const { node } = view.domAtPos(at(needle));
      const element = node instanceof Element ? node : node.parentElement;
      return element?.closest(".cm-line")?.textContent;
    };
    put(at("Last"));
    // The heading's line holds its number too.
    expect(line("Tides")).toBe("1Tides");
    expect(line("The sea")).toBe("The sea rises and falls.");
    expect(line("Again.")).toBe("Again.");
    expect(line("Last")).toBe("Last words.");
    expect(view.state.doc.toString()).toBe(text);
  });

  describe("keeps a line break real for the line the user works on", () => {
    const body = ["Some \\textbf{bold words} here.", "Next line.", "/tide comes", "Last one.", ""];
    type Step = (tools: Awaited<ReturnType<typeof open>>) => void;
    const to =
      (needle: string, offset = 0): Step =>
      ({ put, at }) =>
        put(at(needle) + offset);
    const enter: Step = ({ view }) => void press(view, "Enter");
    const typed =
      (text: string, userEvent = "input.type"): Step =>
      ({ view }) =>
        view.dispatch(view.state.replaceSelection(text), { userEvent });
    // Each case: its steps, then pairs of texts and whether they show on one line.
    const cases: [string, Step[], [string, string, boolean][]][] = [
      ["without a cursor near it", [to("Last")], [["here.", "Next", true]]],
      [
        "Enter in a command's argument makes a line that stays while the cursor is on it",
        [to("bold", 4), enter],
        [
          ["bold", "words", false],
          ["words", "Next", true],
        ],
      ],
      [
        "typing goes on the new line",
        [to("bold", 4), enter, typed("X")],
        [
          ["bold", "X words", false],
          ["X words", "Next", true],
        ],
      ],
      [
        "leaving the new line joins it back, and coming back leaves it joined",
        [to("bold", 4), enter, to("Last"), to("words")],
        [["bold", "words", true]],
      ],
      [
        "a pasted line break is joined",
        [to("bold", 4), typed("\n", "input.paste")],
        [["bold", "words", true]],
      ],
      [
        "a line that starts with a slash, while the cursor is on it",
        [to("/tide", 2)],
        [["Next", "/tide", false]],
      ],
      [
        "a line that starts with a slash, once the cursor left",
        [to("Last")],
        [["Next", "/tide", true]],
      ],
    ];
    it.each(cases)("%s", async (_name, steps, pairs) => {
      const tools = await open(body.join("\n"));
      for (const step of steps) step(tools);
      const line = (needle: string) => {
        const { node } = tools.view.domAtPos(tools.at(needle));
        const element = node instanceof Element ? node : node.parentElement;
        return element?.closest(".cm-line");
      };
      for (const [first, second, joined] of pairs) {
        expect(line(first)).toBeTruthy();
        expect([first, second, line(first) === line(second)]).toEqual([first, second, joined]);
      }
    });
  });
});
