/**
 * Syntax colours for the text in view. The highlighter of the editor's own kit walks the nodes of
 * the text from its start for each visible stretch, which the rich modes split into a dozen; here
 * each stretch starts at the nodes that hold it, so a key costs the same at the end of a long
 * file as at its start.
 */
import { syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { NodeProp, Tree, type TreeBuffer } from "@lezer/common";
import { getStyleTags, highlightTree, type Highlighter } from "@lezer/highlight";
import { firstIndex } from "@/latex/scan/sorted";

interface Piece {
  tree: Tree | TreeBuffer;
  at: number;
}

/** The first index whose child ends after `from`, children being in order and not overlapping. */
function firstReaching(tree: Tree, from: number): number {
  return firstIndex(
    tree.children,
    (child, position, index) => tree.positions[index] + child.length > position,
    from,
  );
}

/**
 * Whether the classes within `child` are those of its children alone: it gives its text no class
 * of its own nor any to its children, and holds no text of another language.
 */
function passedThrough(child: Tree | TreeBuffer): child is Tree {
  return (
    child instanceof Tree &&
    child.children.length > 0 &&
    !child.prop(NodeProp.mounted) &&
    (child.type.isAnonymous || getStyleTags(child.topNode) === null)
  );
}

/**
 * The outermost nodes that reach into `from`..`to` and give their text a class, or hold such
 * nodes in a packed buffer, in order; those that give none, such as the document's environment
 * or the groups that balance a long list, are passed through by halving their children.
 */
function piecesIn(tree: Tree, at: number, from: number, to: number, into: Piece[]): void {
  for (let index = firstReaching(tree, from - at); index < tree.children.length; index++) {
    const child = tree.children[index];
    const start = at + tree.positions[index];
    if (start >= to && !(start === to && from === to)) break;
    if (passedThrough(child)) piecesIn(child, start, from, to, into);
    else into.push({ tree: child, at: start });
  }
}

/** The classes of `tree` from `from` to `to`, as the whole tree would give them there. */
export function highlightStretch(
  tree: Tree,
  highlighters: readonly Highlighter[],
  from: number,
  to: number,
  put: (from: number, to: number, style: string) => void,
): void {
  const pieces: Piece[] = [];
  piecesIn(tree, 0, from, to, pieces);
  for (const { tree: piece, at } of pieces) {
    // Under a top node of the document's own type, so that each highlighter applies where it
    // applies in the whole tree, and what the top node gives its children comes along.
    const top = new Tree(tree.type, [piece], [0], piece.length);
    const shifted = (start: number, end: number, style: string) => put(start + at, end + at, style);
    highlightTree(top, highlighters, shifted, from - at, to - at);
  }
}

/** The syntax colours of `highlighters`, over the visible text. */
export function viewportHighlighting(highlighters: readonly Highlighter[]): Extension {
  const plugin = ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      private tree: Tree;
      private decoratedTo: number;
      private readonly marks = new Map<string, Decoration>();

      constructor(view: EditorView) {
        this.tree = syntaxTree(view.state);
        this.decorations = this.build(view);
        this.decoratedTo = view.viewport.to;
      }

      update(update: ViewUpdate): void {
        const tree = syntaxTree(update.state);
        const { viewport } = update.view;
        const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
        // While the parse hasn't reached the end of the view, what was coloured moves along.
        if (
          tree.length < viewport.to &&
          tree.type === this.tree.type &&
          decoratedTo >= viewport.to
        ) {
          this.decorations = this.decorations.map(update.changes);
          this.decoratedTo = decoratedTo;
        } else if (tree !== this.tree || update.viewportChanged) {
          this.tree = tree;
          this.decorations = this.build(update.view);
          this.decoratedTo = viewport.to;
        }
      }

      private build(view: EditorView): DecorationSet {
        if (this.tree.length === 0) return Decoration.none;
        const builder = new RangeSetBuilder<Decoration>();
        const put = (from: number, to: number, style: string) => {
          let mark = this.marks.get(style);
          if (!mark) this.marks.set(style, (mark = Decoration.mark({ class: style })));
          builder.add(from, to, mark);
        };
        for (const { from, to } of view.visibleRanges)
          highlightStretch(this.tree, highlighters, from, to, put);
        return builder.finish();
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
  // Over the marks of other layers, as the kit's own highlighter stands.
  return Prec.high(plugin);
}
