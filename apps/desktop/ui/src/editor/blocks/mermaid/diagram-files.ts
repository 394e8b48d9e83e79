/** Diagram sources and their PDFs: exports one after another, new diagrams, stale ones. */
import { projectService } from "@/bridge/project";
import { diagramService } from "@/bridge/snippets";
import { figureOfDiagram } from "@/latex/diagram-names";
import { NEW_DIAGRAM } from "@/latex/slash/entries";
import { diagramReference } from "./diagram-path";
import { drawDiagram } from "./draw";

const PENDING_KEPT_MS = 2000;

/** By project and source, the last export; the next one starts after it. */
const exports = new Map<string, Promise<unknown>>();
/** By project-relative path, diagrams being created. */
const creations = new Map<string, Promise<unknown>>();

/** Runs `step` after the last save or export of `source`, so that the file and PDF follow in order. */
function queued<T>(project: string, source: string, step: () => Promise<T>): Promise<T> {
  const key = `${project}::${source}`;
  const run = (exports.get(key) ?? Promise.resolve()).then(step);
  exports.set(
    key,
    run.catch(() => false),
  );
  return run;
}

async function writePdf(project: string, source: string, text: string): Promise<boolean> {
  const drawn = await drawDiagram(text, true);
  if (!drawn.ok) return false;
  await diagramService.export(project, figureOfDiagram(source), drawn.svg);
  return true;
}

/** Writes the PDF of `source` from `text`; false when the text doesn't draw. */
export function exportDiagram(project: string, source: string, text: string): Promise<boolean> {
  return queued(project, source, () => writePdf(project, source, text));
}

/**
 * Writes `text` to `source`, calls `written`, then writes its PDF; false when the text doesn't
 * draw. Saves of one source never overtake each other, so the file ends with the last text.
 */
export function saveDiagram(
  project: string,
  source: string,
  text: string,
  written: () => void,
): Promise<boolean> {
  return queued(project, source, async () => {
    await projectService.writeText(project, source, text);
    written();
    return writePdf(project, source, text);
  });
}

export async function exportIfStale(
  project: string,
  source: string,
  text: string,
): Promise<boolean> {
  // A source whose state can't be read is left as it is.
  const stale = await diagramService
    .stale(project, source, figureOfDiagram(source))
    .catch(() => false);
  return stale && exportDiagram(project, source, text);
}

/** Exports every source whose PDF is missing or older; answers the PDFs written. */
export async function refreshStaleDiagrams(project: string): Promise<string[]> {
  // Nothing to tell at start-up: each figure shows its own problem when it is drawn.
  const sources = await diagramService.staleSources(project).catch((): string[] => []);
  const written: string[] = [];
  for (const source of sources) {
    const exported = await projectService
      .readText(project, source)
      .then((text) => exportDiagram(project, source, text))
      .catch(() => false);
    if (exported) written.push(figureOfDiagram(source));
  }
  return written;
}

/** Settles once a diagram being created at `path` exists. */
export function pendingCreation(path: string): Promise<unknown> {
  return creations.get(path) ?? Promise.resolve();
}

/**
 * Makes the diagram that an include `reference` (relative to the main file's folder `rootDir`)
 * names, under a free name. Answers the reference to include, or null.
 */
export async function createMermaid(
  project: string,
  rootDir: string,
  reference: string,
): Promise<string | null> {
  const path = diagramReference(reference);
  if (!path) return null;
  const requested = `${rootDir}${path}.mmd`;
  const made = diagramService.create(project, requested, NEW_DIAGRAM, true);
  const creation = made.then(async ({ source }) => {
    await exportDiagram(project, source, NEW_DIAGRAM).catch(() => false);
    return source;
  });
  creations.set(requested, creation);
  void made.then(({ source }) => creations.set(source, creation)).catch(() => undefined);
  try {
    const source = await creation;
    const relative = source.startsWith(rootDir) ? source.slice(rootDir.length) : source;
    const named = relative.replace(/\.mmd$/, "");
    return reference.trim().endsWith(".pdf") ? `${named}.pdf` : named;
  } catch {
    return null;
  } finally {
    setTimeout(() => {
      for (const [key, value] of creations) if (value === creation) creations.delete(key);
    }, PENDING_KEPT_MS);
  }
}
