/** How a Mermaid diagram's source file and the PDF that a figure shows of it name each other. */

/** `diagrams/flow.pdf` or `./a/diagrams/flow` → `diagrams/flow.mmd`, `a/diagrams/flow.mmd`. */
const FIGURE_OF_DIAGRAM = /^(?:\.\/)*((?:[^/]+\/)*diagrams\/[^./\\{}]+)(?:\.pdf)?$/;

/** The diagram source that a figure's picture is made from; null for any other picture. */
export function diagramSourceOf(figurePath: string): string | null {
  const match = FIGURE_OF_DIAGRAM.exec(figurePath.trim());
  return match ? `${match[1]}.mmd` : null;
}

/** The PDF that shows the diagram of a source file. */
export function figureOfDiagram(sourcePath: string): string {
  return sourcePath.replace(/\.mmd$/, ".pdf");
}
