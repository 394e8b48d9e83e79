/** The block menu's entries that reach beyond the text: included files, pictures, reference lists. */
import type { EditorView } from "@codemirror/view";
import { pickFile, readPicked } from "@/bridge/dialogs";
import { filesService } from "@/bridge/files";
import { failureText } from "@/bridge/failure";
import { notices } from "@/kit/notices.svelte";
import type { MenuOptions } from "@/latex/block-menu/menu";
import type { Operation } from "@/latex/block-menu/operations";
import type { Target } from "@/latex/block-menu/units";
import type { Block } from "@/latex/blocks/block";
import { figurePackage } from "@/latex/blocks/new-figure";
import { folderOf, nameOf, relativePath } from "@/latex/scan/paths";
import { importFigures } from "@/session/files/imports";
import { inlineFile } from "@/session/files/section-moves";
import { editorHost, fileSetup } from "../../context";
import { dispatchWithNeeds } from "../../preamble-needs";
import { blocksOf, refreshBlocks } from "../field";
import { includeOf, openInclude } from "../painters/include";
import { addReference, moveToBibFile, obstacleToMoving } from "../reference-actions";

/** Those that pdflatex shows with `\includegraphics`. */
const PICTURE_TYPES = ["png", "jpg", "jpeg", "pdf"];

/** What the menu of an include or a reference list needs to know of the project. */
export function standardOptions(view: EditorView, { block }: Target): MenuOptions {
  if (block?.scaffold === "include") {
    const { path, inPlace } = includeOf(view.state, block);
    return { includeInPlace: path !== null && inPlace, includeTarget: path ? nameOf(path) : "" };
  }
  if (block?.family === "references") {
    return { canMoveReferences: obstacleToMoving(view.state, block) };
  }
  return {};
}

function runInclude(view: EditorView, block: Block, action: string): void {
  const { state } = view;
  const host = state.facet(editorHost);
  const { target, key, path } = includeOf(state, block);
  if (!host) return;
  const told = (failure: unknown) => notices.show(failureText(failure));
  if (action === "open") return openInclude(state, target);
  if (action === "merge") {
    const place = { path: state.facet(fileSetup).path, line: state.doc.lineAt(block.from).number };
    return void inlineFile(host.session, place).catch(told);
  }
  if (action === "reveal") {
    if (path === null) return notices.hint(`${target} doesn't exist yet.`);
    return void filesService.reveal(host.session.project.dir, path).catch(told);
  }
  host.includes.setCard(key, action === "card");
  view.dispatch({ effects: refreshBlocks.of(null) });
}

/** The picture that the user chooses; nothing when the user cancels. */
async function choosePicture(): Promise<File[]> {
  const filters = [{ name: "Pictures", extensions: PICTURE_TYPES }];
  const path = await pickFile({ title: "Replace image", filters });
  return path ? [new File([await readPicked(path)], nameOf(path))] : [];
}

/** Copies a chosen picture into the project and points the figure's graphic at it. */
async function replaceImage(view: EditorView, { from }: Block): Promise<void> {
  const session = view.state.facet(editorHost)?.session;
  if (!session || view.state.readOnly) return;
  const [path] = await importFigures(session, await choosePicture());
  // Looked up again: the text may have changed while the picture was being copied.
  const file = blocksOf(view.state).find((block) => block.from === from)?.graphic?.file;
  if (!path || !file) return;
  const written = relativePath(folderOf(view.state.facet(fileSetup).root ?? ""), path);
  const changes = { from: file.from, to: file.to, insert: written };
  dispatchWithNeeds(
    view,
    { changes, userEvent: "input.block" },
    { packages: [figurePackage(path)] },
  );
  view.focus();
}

/** Runs an op that needs more than the text; false when it is none of those. */
export function performStandard(view: EditorView, { block }: Target, op: Operation): boolean {
  if (!block) return false;
  if (op.kind === "include" && block.scaffold === "include") {
    runInclude(view, block, op.action);
    return true;
  }
  if (op.kind === "image" && block.graphic) {
    void replaceImage(view, block).catch((failure) => notices.show(failureText(failure)));
    return true;
  }
  if (op.kind === "add-reference" && block.family === "references") {
    addReference(view, block);
    return true;
  }
  if (op.kind === "move-references" && block.family === "references") {
    void moveToBibFile(view, block).catch((failure) => notices.show(failureText(failure)));
    return true;
  }
  return false;
}
