/** The block menu's entries that reach beyond the text: included files and reference lists. */
import type { EditorView } from "@codemirror/view";
import { filesService } from "@/bridge/files";
import { failureText } from "@/bridge/failure";
import { notices } from "@/kit/notices.svelte";
import type { MenuOptions } from "@/latex/block-menu/menu";
import type { Operation } from "@/latex/block-menu/operations";
import type { Target } from "@/latex/block-menu/units";
import type { Block } from "@/latex/blocks/block";
import { nameOf } from "@/latex/scan/paths";
import { inlineFile } from "@/session/files/section-moves";
import { editorHost, fileSetup } from "../../context";
import { refreshBlocks } from "../field";
import { includeOf, openInclude } from "../painters/include";
import { addReference, moveToBibFile, obstacleToMoving } from "../reference-actions";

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

/** Runs an op that needs more than the text; false when it is none of those. */
export function performStandard(view: EditorView, { block }: Target, op: Operation): boolean {
  if (!block) return false;
  if (op.kind === "include" && block.scaffold === "include") {
    runInclude(view, block, op.action);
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
