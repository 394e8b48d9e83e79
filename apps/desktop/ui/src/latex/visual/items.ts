import type { Definition } from "../readers/definitions";
import type { Range } from "../scan/ranges";
import type { TextStyle } from "../syntax/vocabulary";
import type { AcronymDefinition, AcronymForm } from "./acronyms";

export type WrapStyle = TextStyle | "sans" | "superscript" | "subscript" | "macro";

export type LayoutEffect =
  "hide" | "space" | "fill" | "break" | "page" | "rule" | "hspace" | "separator" | "hfill";

/** The look that declarations such as `\large\bfseries` give. */
export interface DeclaredStyle {
  /** A factor on the normal size. */
  size: number | null;
  bold: boolean;
  italic: boolean;
  family: "serif" | "mono" | "sans" | null;
  caps: boolean;
}

/** A piece of a short LaTeX text, ready to be drawn. */
export type RenderNode =
  | { kind: "text"; text: string }
  | { kind: "styled"; style: WrapStyle; children: RenderNode[] }
  | { kind: "math"; latex: string }
  | {
      kind: "cite";
      keys: string[];
      command: string;
      prenote: string | null;
      postnote: string | null;
    }
  | { kind: "ref"; command: string; labels: string[] }
  | { kind: "link"; url: string; children: RenderNode[] }
  | {
      kind: "acronym";
      key: string;
      use: AcronymForm;
      first: boolean;
      local: AcronymDefinition | null;
    }
  | { kind: "box"; children: RenderNode[] }
  | { kind: "key"; width: "name" | "symbol"; children: RenderNode[] }
  | { kind: "fill" }
  | { kind: "break" };

export interface Content {
  contentFrom: number;
  contentTo: number;
}

/** Set on an item that a user macro stands for. */
interface Defined {
  definition?: Definition;
}

/** What a range of the source is, for the visual mode to draw. */
export type VisualItem = Range &
  (
    | (Content &
        Defined & {
          kind: "wrap";
          style: WrapStyle;
          /** Set for a heading. */
          level: number | null;
          /** A heading's short title, with its brackets. */
          option: Range | null;
        })
    /** Drawn as `text`. `word` is set for a symbol that a letter command spells. */
    | { kind: "glyph"; text: string; word: boolean }
    /** `line` is set when the comment has its line to itself. */
    | { kind: "comment"; text: string; line: boolean }
    | (Content & { kind: "math"; latex: string; display: boolean; label: string | null })
    /**
     * `size` is in em. `setup` names a configuration command, and what
     * its arguments say.
     */
    | {
        kind: "layout";
        effect: LayoutEffect;
        size: number;
        label: string | null;
        setup?: { name: string; detail: string };
      }
    | { kind: "hint"; text: string }
    /** `blocks` is the same style as Blocks mode reads the declarations. */
    | { kind: "style"; style: DeclaredStyle; blocks: DeclaredStyle }
    | { kind: "macro"; name: string; text: string; definition: Definition }
    | (Defined & { kind: "render"; nodes: RenderNode[]; variant: "inline" | "block" | "row" })
    | (Content &
        Defined & {
          kind: "cite";
          command: string;
          keys: string[];
          /** The contents of its optional arguments. */
          notes: Range[];
          /** The citation command that a user macro expands to. */
          format?: string;
          prenote?: string;
        })
    | (Content & Defined & { kind: "ref"; command: string; labels: string[] })
    | (Content & { kind: "footnote"; number: number })
    | { kind: "command"; name: string; display: string; detail: string }
    | { kind: "label"; name: string }
  );

export type ItemOf<Kind extends VisualItem["kind"]> = Extract<VisualItem, { kind: Kind }>;

export function textNode(text: string): RenderNode {
  return { kind: "text", text };
}

export function contentRange({ contentFrom, contentTo }: Content): Range {
  return { from: contentFrom, to: contentTo };
}

export type NodeOf<Kind extends RenderNode["kind"]> = Extract<RenderNode, { kind: Kind }>;
