import { describe, expect, it } from "vitest";
import {
  addNode,
  applyTextChanges,
  arrowOf,
  colourOf,
  connect,
  move,
  nextNode,
  remove,
  renderBody,
  setArrow,
  setColour,
  setLabel,
  setText,
  type TextChange,
} from "./edits";
import { read, type Picture } from "./picture";

const picture = (lines: string[]) =>
  read(
    ["\\begin{tikzpicture}", ...lines.map((line) => `  ${line}`), "\\end{tikzpicture}"].join("\n"),
  );

const after = (model: Picture, changes: TextChange[]) => applyTextChanges(model.source, changes);
const body = (text: string) =>
  text
    .split("\n")
    .slice(1, -1)
    .map((line) => line.trim());
const node = (model: Picture, id: string) => model.nodes.find((each) => each.id === id)!;

describe("reading a picture", () => {
  it("reads nodes, coordinates and edges with their places", () => {
    const model = picture([
      "\\node[draw] (a) at (0,0) {A};",
      "\\node[right=of a] (b) {B};",
      "\\coordinate (c) at (1.5, -2);",
      "\\draw[->] (a) -- node[midway, above] {yes} (b) -| (c);",
    ]);
    expect(model.editable).toBe(true);
    expect(model.nodes.map(({ id, kind, x, y, movable }) => [id, kind, x, y, movable])).toEqual([
      ["a", "node", 0, 0, true],
      ["b", "node", 0, 0, false],
      ["c", "coordinate", 1.5, -2, true],
    ]);
    expect(
      model.edges.map(({ id, from, to, connector }) => [id, from.node, to.node, connector]),
    ).toEqual([
      ["e3.0", "a", "b", "--"],
      ["e3.1", "b", "c", "-|"],
    ]);
    expect(model.edges[0].label?.text).toBe("yes");
    expect(arrowOf(model, model.edges[0])).toBe("->");
  });

  it.each([
    [["\\foreach \\x in {1,2} \\node at (\\x,0) {x};"], "line 2 uses \\foreach"],
    [
      ["\\draw (a) -- (z);", "\\node (a) {A};"],
      "line 2 refers to z, which isn't a node in this picture",
    ],
    [["\\node (a) {A}"], "line 2 uses \\node without a closing semicolon"],
    [["\\node (a);"], "line 2 uses a node without text"],
    [["\\node (a) {A} -- (b);"], "line 2 uses a path after a node"],
    [["\\draw (0,0) --;"], "line 2 uses -- without an end point"],
    [["\\draw (0,0) -- (1cm,2);"], "line 2 uses the coordinate (1cm,2)"],
    [["\\node (a) {A};", "text"], "line 3 uses text outside a command"],
    [["\\node (a!) {A};"], "line 2 uses an unusual node name"],
    [["\\draw node {x} (0,0);"], "line 2 uses a node inside a path"],
  ])("names the fault of %j", (lines, reason) => {
    const model = picture(lines);
    expect(model.editable).toBe(false);
    expect(model.reason).toBe(reason);
    if (reason.includes(" uses ")) expect(model.edges).toEqual([]);
  });

  it("needs a closed picture", () => {
    expect(read("\\begin{tikzpicture} \\node {x};").reason).toBe("the picture isn't closed");
    expect(read("\\begin{tikzpicture}[scale=2 \\end{tikzpicture}").reason).toBe(
      "the picture options aren't closed",
    );
  });

  it("skips comments and styles", () => {
    const model = picture([
      "% a comment; with (stuff",
      "\\tikzset{box/.style={draw}}",
      "\\node {x}; % ok",
    ]);
    expect(model.editable).toBe(true);
    expect(model.nodes[0].id).toBe("orvu-n1");
  });
});

describe("rendering", () => {
  it("names unnamed nodes and reports every node", () => {
    const model = picture(["\\node {x};", "\\node (b) at (1,0) {y};"]);
    expect(renderBody(model)).toBe(
      "\\begin{tikzpicture}\n  \\node (orvu-n1) {x};\n  \\node (b) at (1,0) {y};\n\\orvureport{orvu-n1,b}\\end{tikzpicture}",
    );
  });
});

describe("changes", () => {
  it("moves a node with or without an at", () => {
    const model = picture([
      "\\node (a) {A};",
      "\\coordinate (c) at (1,1);",
      "\\node[right=of a] (b) {B};",
    ]);
    expect(body(after(model, move(model, node(model, "a"), 1.5, -0.004)))[0]).toBe(
      "\\node (a) at (1.5,0) {A};",
    );
    expect(body(after(model, move(model, node(model, "c"), 2, 1)))[1]).toBe(
      "\\coordinate (c) at (2,1);",
    );
    expect(move(model, node(model, "c"), 1, 1)).toEqual([]);
    expect(move(model, node(model, "b"), 1, 1)).toEqual([]);
  });

  it("adds nodes with the usual options and connects them, naming the unnamed", () => {
    const model = picture(["\\node[circle] {A};", "\\node[circle] (n1) at (1,0) {B};", ""]);
    const added = addNode(model, 2, 0);
    expect(added.name).toBe("n2");
    expect(body(after(model, added.changes)).filter(Boolean)[2]).toBe(
      "\\node[circle] (n2) at (2,0) {Node};",
    );
    const joined = after(model, connect(model, model.nodes[0], model.nodes[1], "->", "red"));
    expect(body(joined).filter(Boolean)).toEqual([
      "\\node (n2)[circle] {A};",
      "\\node[circle] (n1) at (1,0) {B};",
      "\\draw[->, red] (n2) -- (n1);",
    ]);
    expect(read(joined).editable).toBe(true);
  });

  it("labels an edge and takes the label away", () => {
    const model = picture(["\\node (a) {A};", "\\node (b) at (1,0) {B};", "\\draw (a) -- (b);"]);
    const labelled = read(after(model, setLabel(model, model.edges[0], "yes")));
    expect(body(labelled.source)[2]).toBe("\\draw (a) -- node[midway, above] {yes} (b);");
    expect(body(after(labelled, setLabel(labelled, labelled.edges[0], " ")))[2]).toBe(
      "\\draw (a) -- (b);",
    );
  });

  it.each([
    ["New & 50%", "New \\& 50\\%"],
    ["#1 {open", "\\#1 {open}"],
    ["closed} \\& kept", "closed \\& kept"],
    ["two\\\\lines $x$", "two\\\\lines $x$"],
    ["ends in \\", "ends in \\textbackslash{}"],
  ])("writes the typed node text %j as %j, and the picture stays editable", (typed, written) => {
    const model = picture([
      "\\node[align=center] (a) {A};",
      "\\node (b) at (1,0) {B};",
      "\\draw (a) -- (b);",
    ]);
    const texts = [
      after(model, setText(model, node(model, "a"), typed)),
      after(model, setLabel(model, model.edges[0], typed)),
      after(model, addNode(model, 2, 0, typed).changes),
    ];
    for (const text of texts) {
      const changed = read(text);
      expect(changed.editable, text).toBe(true);
      expect(text).toContain(`{${written}}`);
    }
  });

  it("removes nodes with their edges, and cuts paths", () => {
    const model = picture([
      "\\node (a) {A};",
      "\\node (b) at (1,0) {B};",
      "\\node (c) at (2,0) {C};",
      "\\draw (a) -- (b) -- (c);",
    ]);
    expect(body(after(model, remove(model, ["e3.1"])))[3]).toBe("\\draw (a) -- (b);");
    expect(body(after(model, remove(model, ["e3.0"])))[3]).toBe("\\draw (b) -- (c);");
    expect(body(after(model, remove(model, ["a"])))).toEqual([
      "\\node (b) at (1,0) {B};",
      "\\node (c) at (2,0) {C};",
      "\\draw (b) -- (c);",
    ]);
  });

  it("sets and clears arrows and colours", () => {
    const model = picture(["\\node[red] (a) {A};", "\\node (b) {B};", "\\draw[thick] (a) -- (b);"]);
    expect(body(after(model, setColour(model, node(model, "a"), "black")))[0]).toBe(
      "\\node (a) {A};",
    );
    expect(colourOf(model, node(model, "a"))).toBe("red");
    expect(body(after(model, setColour(model, node(model, "b"), "blue")))[1]).toBe(
      "\\node[blue] (b) {B};",
    );
    const arrowed = read(after(model, setArrow(model, model.edges[0], "<->")));
    expect(body(arrowed.source)[2]).toBe("\\draw[<->, thick] (a) -- (b);");
    expect(arrowOf(arrowed, arrowed.edges[0])).toBe("<->");
    expect(body(after(arrowed, setArrow(arrowed, arrowed.edges[0], "")))[2]).toBe(
      "\\draw[thick] (a) -- (b);",
    );
  });

  it("walks the nodes in reading order, wrapping", () => {
    const model = picture(["\\node (a) {A};", "\\node (b) {B};"]);
    expect(nextNode(model, null)?.id).toBe("a");
    expect(nextNode(model, "b")?.id).toBe("a");
    expect(nextNode(model, "a", -1)?.id).toBe("b");
  });
});
