/** Which included graphics stand for a Mermaid diagram, and where its text lies. */

/** A graphic such as "diagrams/flow" or "./a/diagrams/flow.pdf": no period in the last name. */
const DIAGRAM_PDF = /^(?:\.\/)*((?:[^/{}\\]+\/)*diagrams\/[^./{}\\]+)(?:\.pdf)?$/;

export interface DiagramFiles {
  /** The Mermaid text, relative to the project. */
  source: string;
  /** The PDF that the document includes. */
  output: string;
}

/** The diagram's path without its extension, when `graphic` names one. */
export function diagramReference(graphic: string): string | null {
  return DIAGRAM_PDF.exec(graphic.trim())?.[1] ?? null;
}

/** The diagram that `graphic` of a main file in `rootDir` (empty, or ending in "/") shows. */
export function diagramFilesOf(graphic: string, rootDir: string): DiagramFiles | null {
  const path = diagramReference(graphic);
  if (!path) return null;
  return { source: `${rootDir}${path}.mmd`, output: `${rootDir}${path}.pdf` };
}
