import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { StateField, type ChangeSet, type EditorState, type Text } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

const texts = new WeakMap<Text, string>();

/**
 * The string of one version of the document, made when first asked for: from the string of the
 * version before and the changes between them where that is known, since joining the lines of a
 * long file anew costs far more than copying it.
 */
interface VersionText {
  doc: Text;
  text: string | null;
  before: VersionText | null;
  changes: ChangeSet | null;
  /** How many versions back the nearest known string is. */
  depth: number;
}

/** Past this many unread versions the text is joined anew rather than edited up to date. */
const MAX_DEPTH = 50;

function stringOf(version: VersionText): string {
  if (version.text === null) {
    const known = texts.get(version.doc);
    version.text =
      known ??
      (version.before && version.changes
        ? applyChangeSet(stringOf(version.before), version.changes)
        : version.doc.toString());
    if (known === undefined) texts.set(version.doc, version.text);
    version.before = version.changes = null;
  }
  return version.text;
}

function applyChangeSet(text: string, changes: ChangeSet): string {
  let result = "";
  let position = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    result += text.slice(position, fromA) + inserted.toString();
    position = toA;
  });
  return result + text.slice(position);
}

/** The versions that `documentTexts` follows, for readers that have a document but no state. */
const versions = new WeakMap<Text, VersionText>();

function followed(version: VersionText): VersionText {
  versions.set(version.doc, version);
  return version;
}

/** Follows the versions of the document, so that `documentText` can make each from the last. */
export const documentTexts = StateField.define<VersionText>({
  create: ({ doc }) => followed({ doc, text: null, before: null, changes: null, depth: 0 }),
  update(version, { docChanged, changes, state }) {
    if (!docChanged) return version;
    const depth = version.text === null ? version.depth + 1 : 1;
    return followed(
      depth > MAX_DEPTH
        ? { doc: state.doc, text: null, before: null, changes: null, depth: 0 }
        : { doc: state.doc, text: null, before: version, changes, depth },
    );
  },
});

/** The document as one string, made once per version. */
export function documentText(state: EditorState): string {
  const version = state.field(documentTexts, false);
  return version ? stringOf(version) : textOf(state.doc);
}

/**
 * `doc` as one string, made once per version. The parser asks for it within the transaction
 * that makes `doc`, and `documentTexts`, which comes first, already follows it then.
 */
export function textOf(doc: Text): string {
  const version = versions.get(doc);
  if (version) return stringOf(version);
  let text = texts.get(doc);
  if (text === undefined) texts.set(doc, (text = doc.toString()));
  return text;
}

const PARSE_AHEAD = 2000;
const PARSE_WAIT_MS = 40;

/** The LaTeX nodes around `position`, innermost first. `side` is that of `Tree.resolve`. */
export function* nodesAround(
  state: EditorState,
  position: number,
  side: -1 | 0 | 1,
): Generator<SyntaxNode> {
  const upTo = Math.min(state.doc.length, position + PARSE_AHEAD);
  const tree = ensureSyntaxTree(state, upTo, PARSE_WAIT_MS) ?? syntaxTree(state);
  for (let node: SyntaxNode | null = tree.resolve(position, side); node; node = node.parent)
    yield node;
}
