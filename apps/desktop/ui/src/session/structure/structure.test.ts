// @vitest-environment jsdom
import { openSession } from "@test/session";
import type { Session } from "@/session/session.svelte";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import { DefinitionsAggregator } from "./definitions";
import { includesOf } from "./include-graph";

const SWITCHED = {
  "main.tex": String.raw`\documentclass{article}\title{On \emph{Type}}\def\lang{0}\def\topic{Fonts}
\begin{document}
\tableofcontents
\ifcase\lang
\input{english}
\or
\input{german}
\fi
\input{main}
\end{document}`,
  "english.tex": "\\def\\hello{Hello}\\section{On \\topic}\nOne two three.",
  "german.tex": "\\def\\hello{Hallo}\\section{Schriften}",
};

it("finds the inputs and packages of a text from the main file's folder", () => {
  const text = "\\usepackage[x]{a,b}\\input{../defs}% \\input{old}\n\\input{fig.tikz}\\input{\\x}";
  expect(includesOf(text, "thesis/main.tex")).toEqual([
    "thesis/a.sty",
    "thesis/b.sty",
    "defs.tex",
    "thesis/fig.tikz",
  ]);
});

describe("definitions", () => {
  it("lets the file that the document really reads win, and ignores edits of prose", () => {
    const aggregator = new DefinitionsAggregator();
    const texts = new Map(Object.entries(SWITCHED));
    const merged = aggregator.update(texts, "main.tex");
    expect(merged.definitions.get("hello")?.body).toBe("Hello");
    texts.set("english.tex", `${SWITCHED["english.tex"]} Four.`);
    expect(aggregator.update(texts, "main.tex")).toBe(merged);
    texts.set("main.tex", SWITCHED["main.tex"].replace("lang{0}", "lang{1}"));
    expect(aggregator.update(texts, "main.tex").definitions.get("hello")?.body).toBe("Hallo");
  });
});

describe("the document as a whole", () => {
  it("has the outline that it prints, and a switched-off file has its own", async () => {
    const { session } = await openSession(SWITCHED);
    const labels = () => session.structure.outline.entries.map(({ label }) => label);
    expect([session.structure.title, labels()]).toEqual(["On Type", ["Contents", "On Fonts"]]);
    await session.select("german.tex");
    expect(labels()).toEqual(["Schriften"]);
  });

  it("counts each included file once, also after it changed outside", async () => {
    const main =
      "\\documentclass{article}\\begin{document}Zero \\input{a}\\input{a}\\end{document}";
    const { core, session, changedOutside } = await openSession({ "main.tex": main, "a.tex": "A" });
    expect(session.structure.words?.total).toBe(2);
    core.put("a.tex", "One two $x$");
    await changedOutside({ kind: "modified", path: "a.tex" });
    expect(session.structure.words).toMatchObject({ total: 3, parts: { inlineMath: 1 } });
  });

  it("follows a paused edit in every answer, once the key's frame is drawn", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
    onTestFinished(() => void vi.unstubAllGlobals());
    const edited = {
      "main.tex": SWITCHED["main.tex"].replace("Fonts", "Faces"),
      "english.tex": `${SWITCHED["english.tex"]}\n\\section{More \\hello} Four five.`,
      "german.tex": SWITCHED["german.tex"],
    };
    const answers = ({ structure }: Session) => ({
      outline: structure.outline.entries.map(({ label }) => label),
      contents: structure.model?.contents.map(({ title }) => title),
      words: structure.words,
    });
    const fresh = answers((await openSession(edited)).session);
    const { session } = await openSession(SWITCHED, ["english.tex", "main.tex"]);
    const before = answers(session);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    onTestFinished(() => void vi.useRealTimers());

    window.dispatchEvent(new KeyboardEvent("keydown", { key: "s" }));
    session.buffers.edit("english.tex", edited["english.tex"]);
    session.buffers.edit("main.tex", edited["main.tex"]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(answers(session)).toEqual(before);

    for (const frame of frames.splice(0)) frame(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(answers(session)).toEqual(fresh);
    expect(fresh.outline).toEqual(["Contents", "On Faces", "More Hello"]);
  });

  it("keeps the outline and the count as they were after an edit that changes neither", async () => {
    const { session } = await openSession(SWITCHED, ["english.tex"]);
    const { structure } = session;
    const [outline, words] = [structure.outline, structure.words];
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    onTestFinished(() => void vi.useRealTimers());
    const edit = async (text: string) => {
      session.buffers.edit("english.tex", text);
      await vi.advanceTimersByTimeAsync(1000);
    };

    await edit(SWITCHED["english.tex"].replace("three", "four"));
    expect(structure.outline).toBe(outline);
    expect(structure.words).toBe(words);
    await edit(SWITCHED["english.tex"].replace("three", "three four"));
    expect(structure.outline).toBe(outline);
    expect(structure.words?.total).toBe(words!.total + 1);
    await edit(SWITCHED["english.tex"].replace("On", "Of"));
    expect(structure.outline.entries.map(({ label }) => label)).toEqual(["Contents", "Of Fonts"]);
  });
});
