// Keeps `\input`, `\includegraphics` and their like pointing at a file that has moved.
import type { Change } from "./scan/changes";
import {
  extensionOf,
  folderOf,
  isInside,
  mapPath,
  nameOf,
  normalize,
  relativePath,
  withoutExtension,
} from "./scan/paths";
import { Scanner, type Argument } from "./scan/scanner";
import { blankInert } from "./scan/verbatim";
import { INCLUDE_COMMANDS } from "./syntax/vocabulary";

export interface Move {
  from: string;
  to: string;
}

/** How references resolve, taken before the move. */
export interface ReferenceContext {
  /** The main file's folder with its trailing "/"; empty at the top. */
  rootDir: string;
  graphicsPaths: readonly string[];
  exists(path: string): boolean;
}

export interface ReferenceCount {
  path: string;
  count: number;
}

/** In the order in which TeX tries them. */
const GRAPHIC_EXTENSIONS = "pdf png jpg mps jpeg jbig2 jb2 eps PDF PNG JPG JPEG EPS".split(" ");
const PATH_COMMANDS = [...INCLUDE_COMMANDS, "includegraphics", "includesvg"];
/**
 * Blanking puts only spaces in place of characters, so a use of one of `PATH_COMMANDS` stands in the
 * text as written wherever it stands in the blanked copy.
 */
const MENTIONS_PATH_COMMAND = new RegExp(String.raw`\\(?:${PATH_COMMANDS.join("|")})`);

/** The folders of the first `\graphicspath`, each with its trailing "/". */
export function graphicsPaths(text: string): string[] {
  // Most files have none, and the scanner blanks the comments of all the text before it looks.
  if (!text.includes("\\graphicspath")) return [];
  const scanner = new Scanner(text);
  const list = scanner.first("graphicspath", "m")?.args[0];
  const paths: string[] = [];
  for (
    let group = list && scanner.group(list.contentFrom);
    group;
    group = scanner.group(group.to)
  ) {
    const path = group.code.trim();
    paths.push(path === "" || path.endsWith("/") ? path : `${path}/`);
  }
  return paths;
}

/** The context of a project whose main file is `main` (null without one) and whose files are `paths`. */
export function referenceContext(
  main: { path: string; text: string } | null,
  paths: Iterable<string>,
): ReferenceContext {
  const files = new Set(paths);
  return {
    rootDir: folderOf(main?.path ?? ""),
    graphicsPaths: graphicsPaths(main?.text ?? ""),
    exists: (path) => files.has(path),
  };
}

/** The extensions that `command` adds by itself. */
function impliedExtensions(command: string): string[] {
  if (command === "includegraphics") return GRAPHIC_EXTENSIONS;
  return command === "includesvg" ? ["svg"] : ["tex"];
}

/** The files that the argument can mean, in the order in which they are tried. */
function targetsOf(command: string, argument: string): string[] {
  const implied = impliedExtensions(command);
  const completed = implied.map((extension) => `${argument}.${extension}`);
  if (command === "include") return completed;
  if (implied.includes(extensionOf(argument))) return [argument];
  if (command === "includegraphics") return [argument, ...completed];
  return command === "includesvg" ? completed : [...completed, argument];
}

function resolve(command: string, argument: string, context: ReferenceContext) {
  if (argument.startsWith("/")) return null;
  for (const base of INCLUDE_COMMANDS.has(command) ? [""] : ["", ...context.graphicsPaths]) {
    const folder = normalize(context.rootDir + base);
    if (folder === null) continue;
    for (const target of targetsOf(command, argument)) {
      const path = normalize(`${folder}/${target}`);
      if (path && context.exists(path)) return { path, folder, completed: target !== argument };
    }
  }
  return null;
}

function rewritten(
  command: string,
  argument: string,
  move: Move,
  context: ReferenceContext,
): string | null {
  const found = resolve(command, argument, context);
  const path = found && mapPath(found.path, move.from, move.to);
  if (!found || path === null) return null;
  const staysInBase = found.folder !== "" && path !== found.folder && isInside(path, found.folder);
  const relative = relativePath(
    staysInBase ? found.folder : (normalize(context.rootDir) ?? ""),
    path,
  );
  const leftOut = found.completed || extensionOf(argument) === "";
  return leftOut && impliedExtensions(command).includes(extensionOf(path))
    ? withoutExtension(relative)
    : relative;
}

function editOf(
  command: string,
  group: Argument,
  move: Move,
  context: ReferenceContext,
): Required<Change> | null {
  const argument = group.code.trim();
  if (argument === "" || /[\\#{]/.test(argument)) return null;
  const insert = rewritten(command, argument, move, context);
  const from = group.contentFrom + group.code.indexOf(argument);
  return insert === null || insert === argument
    ? null
    : { from, to: from + argument.length, insert };
}

/** The changes that make the references of `text` follow `move`. Comments and verbatim text stay. */
export function referenceEdits(
  text: string,
  move: Move,
  context: ReferenceContext,
): Required<Change>[] {
  // Many files have none, and blanking copies all of the text.
  if (!MENTIONS_PATH_COMMAND.test(text)) return [];
  const commands = [...new Scanner(text, { code: blankInert(text) }).commands(PATH_COMMANDS, "om")];
  return commands.flatMap(({ name, args }) => editOf(name, args[0], move, context) ?? []);
}

/** The files that have references to rewrite, each with their number. */
export function countReferences(
  files: readonly { path: string; text: string }[],
  move: Move,
  context: ReferenceContext,
): ReferenceCount[] {
  return files
    .map(({ path, text }) => ({ path, count: referenceEdits(text, move, context).length }))
    .filter(({ count }) => count > 0);
}

/** References are relative to the main file, so none is offered when that moves along. */
export function skipsReferences(move: Move, mainFile: string | null): boolean {
  return mainFile !== null && mainFile !== "" && isInside(mainFile, move.from);
}

export function referenceNotice(counts: readonly ReferenceCount[], oldPath: string): string {
  const total = counts.reduce((sum, { count }) => sum + count, 0);
  const place = counts.length === 1 ? counts[0].path : `${counts.length} files`;
  const subject =
    total === 1 ? `1 reference in ${place} uses` : `${total} references in ${place} use`;
  return `${subject} the old path of ${nameOf(oldPath)}.`;
}
