import { applyChanges } from "../scan/changes";
import { stripComments } from "../scan/comments";
import { type Environment, findEnvironment } from "../scan/document";
import { findCommand, Scanner } from "../scan/scanner";

export interface FigurePanel {
  file: string;
  width: string;
  caption: string | null;
}

const PANEL_ENVIRONMENTS = ["subfigure", "minipage"];
const SPACING =
  /\\(?:hfill?|q?quad|centering|par|(?:med|small|big)skip|newline)(?![a-zA-Z])|\\[hv]space\*?\{[^{}]*\}|\\\\|[~\s]/g;

/** Takes out the first command `name` and answers its argument with the rest of the text. */
function takeOut(text: string, name: string): [argument: string | null, rest: string] {
  const command = findCommand(text, name, "om");
  return command ? [command.args[0].text, applyChanges(text, [command])] : [null, text];
}

/** The caption of a text that holds nothing else but a label and spacing; null when it does. */
function captionAlone(text: string): { caption: string | null } | null {
  const [caption, withoutCaption] = takeOut(text, "caption");
  const [, rest] = takeOut(withoutCaption, "label");
  return rest.replace(SPACING, "") === "" ? { caption } : null;
}

function readPanel(scanner: Scanner, { body }: Environment): FigurePanel | null {
  const head = scanner.arguments(body.from, "om");
  if (!head) return null;
  const [file, rest] = takeOut(scanner.text.slice(head.to, body.to), "includegraphics");
  const remainder = captionAlone(rest);
  if (file === null || !remainder) return null;
  return { file: file.trim(), width: head.args[0].text.trim(), caption: remainder.caption };
}

/** The panels of a figure whose body, `text`, is two or more pictures side by side and no more. */
export function figurePanels(text: string): FigurePanel[] | null {
  const scanner = new Scanner(stripComments(text));
  const places: Environment[] = [];
  const panels: FigurePanel[] = [];
  for (const begin of scanner.commands("begin", "m")) {
    const name = begin.args[0].text;
    if (!PANEL_ENVIRONMENTS.includes(name)) continue;
    const place = findEnvironment(scanner, name, begin.from);
    const panel = place?.end && readPanel(scanner, place);
    if (!panel) return null;
    places.push(place);
    panels.push(panel);
  }
  return panels.length > 1 && captionAlone(applyChanges(scanner.text, places)) ? panels : null;
}
