import type { EditorView } from "@codemirror/view";
import { editorHost, fileSetup } from "../context";
import { jumpedTo, showLine } from "../flash";
import { scrollEffect } from "../scroll-anchor";
import { includeKey, type IncludedFiles } from "./included-files";

const INCLUDE_LINE = /^\s*\\(?:input|include|subfile)\s*\{([^{}]+)\}\s*$/;
const TOP_MARGIN = 80;
/** How long a widget may take to be drawn after its line has scrolled into view. */
const PATIENCE_FRAMES = 41;

/** Shows `line` of `path` inside the main file. Answers false unless it is included in place. */
export async function revealIncluded(
  main: EditorView,
  path: string,
  line: number,
): Promise<boolean> {
  const includes = main.state.facet(editorHost)?.includes;
  const setup = main.state.facet(fileSetup);
  if (!includes || setup.mode === "source" || setup.path !== setup.root) return false;
  const position = path === setup.path ? null : findInclude(main, includes, path);
  if (position === null) return false;
  // Part of the jump: a place held since a switch of mode must not scroll the include away again.
  const effects = scrollEffect({ view: main, position, offset: TOP_MARGIN });
  main.dispatch({ effects, annotations: jumpedTo.of(true) });
  const view = await mountedView(main, includes, path);
  if (view) showLine(view, line);
  return view !== null;
}

function findInclude({ state }: EditorView, includes: IncludedFiles, path: string): number | null {
  const owner = state.facet(fileSetup).path;
  let position = 0;
  for (const text of state.doc.iterLines()) {
    const target = INCLUDE_LINE.exec(text)?.[1].trim();
    if (
      target &&
      includes.resolve(target) === path &&
      includes.inPlace(includeKey(owner, target))
    ) {
      return position;
    }
    position += text.length + 1;
  }
  return null;
}

async function mountedView(main: EditorView, includes: IncludedFiles, path: string) {
  for (let frame = 0; frame < PATIENCE_FRAMES; frame++) {
    await new Promise(requestAnimationFrame);
    const slot = includes.slotsIn(main).find((candidate) => candidate.path === path);
    if (slot && (await slot.mount()) !== "removed") return slot.view;
  }
  return null;
}
