import { Compartment, EditorState } from "@codemirror/state";
import { fileSetup, projectData } from "@/editor/context";
import { blockEditing } from "@/editor/blocks/blocks";
import { blockChoices } from "@/editor/blocks/choices";
import { renderingOf } from "@/editor/blocks/field";
import { preambleState } from "@/editor/blocks/header/visibility";
import { type Figure, medianTime } from "./runner/figure";
import { longDocument } from "./runner/long-document";

const LINES = 5000;

/** Every label of `text` numbered in turn, those of its second half one further with `moved`. */
function numbers(text: string, moved: boolean): Map<string, string> {
  const labels = [...text.matchAll(/\\label\{([^}]*)\}/g)].map(([, label]) => label);
  const half = labels.length / 2;
  return new Map(
    labels.map((label, index) => [label, `${index + (moved && index > half ? 2 : 1)}`]),
  );
}

/**
 * A build brings new numbers when the writer adds a section or an equation in the middle: the
 * blocks after it that show one take them while the writer goes on typing.
 */
export default async function* (): AsyncIterable<Figure> {
  const text = longDocument(LINES);
  const data = new Compartment();
  const setup = fileSetup.of({ path: "main.tex", root: "main.tex", mode: "blocks", nested: false });
  const base = EditorState.create().facet(projectData);
  const numbered = [false, true].map((moved) => ({ ...base, labels: numbers(text, moved) }));
  const extensions = [
    setup,
    data.of(projectData.of(numbered[0])),
    blockChoices,
    preambleState,
    blockEditing(),
  ];
  let state = EditorState.create({ doc: text, extensions });
  let turn = 0;
  yield {
    name: "blocks after a build renumbers half the labels, 5,000 lines",
    value: await medianTime(() => {
      turn = 1 - turn;
      state = state.update({ effects: data.reconfigure(projectData.of(numbered[turn])) }).state;
      return renderingOf(state);
    }, 51),
    unit: "ms",
    target: 4,
  };
}
