import { composeAccents } from "../scan/accents";
import { commandNameAt, nameSet } from "../scan/characters";
import { plainText } from "../scan/plain-text";
import type { Range } from "../scan/ranges";
import { contentRange, textNode, type ItemOf, type RenderNode, type VisualItem } from "./items";

const BOX_COMMANDS = nameSet("colorbox fcolorbox fbox framebox shadowbox doublebox ovalbox");
const LAYOUT_NODES: Partial<Record<ItemOf<"layout">["effect"], RenderNode>> = {
  hfill: { kind: "fill" },
  break: { kind: "break" },
  hspace: textNode(" "),
};

/** What the note of a citation reads as; null for none. */
export function noteText(note: string | undefined): string | null {
  return plainText(composeAccents(note ?? "")).replaceAll("--", "–") || null;
}

/** The nodes with neighbouring texts as one, and no blank twice. */
function joinTexts(nodes: RenderNode[]): RenderNode[] {
  const joined: RenderNode[] = [];
  let run = "";
  const flush = () => {
    if (run) joined.push(textNode(run.replace(/[ \t\r\n]+/g, " ")));
    run = "";
  };
  for (const node of nodes) {
    if (node.kind === "text") run += node.text;
    else {
      flush();
      joined.push(node);
    }
  }
  flush();
  return joined;
}

/** The nodes without the breaks and blanks at their ends. */
function trimmed(nodes: RenderNode[]): RenderNode[] {
  const shows = (node: RenderNode) =>
    node.kind !== "break" && (node.kind !== "text" || node.text.trim() !== "");
  const kept = nodes.slice(Math.max(0, nodes.findIndex(shows)), nodes.findLastIndex(shows) + 1);
  return kept.map((node, index) => {
    if (node.kind !== "text") return node;
    const text = index === 0 ? node.text.trimStart() : node.text;
    return textNode(index === kept.length - 1 ? text.trimEnd() : text);
  });
}

/** Turns the sorted items of a text into nested nodes, reading each item once. */
class NodeBuilder {
  private next = 0;

  constructor(
    private readonly text: string,
    private readonly items: readonly VisualItem[],
  ) {}

  nodesIn({ from, to }: Range): RenderNode[] {
    const parts: RenderNode[][] = [];
    let position = from;
    const copyUpTo = (end: number) =>
      parts.push([textNode(this.text.slice(position, end).replace(/[{}]/g, ""))]);
    while (this.next < this.items.length && this.items[this.next].from < to) {
      const item = this.items[this.next++];
      if (item.kind === "style" || item.from < position) continue;
      copyUpTo(item.from);
      parts.push(this.nodesOf(item));
      position = item.to;
    }
    copyUpTo(to);
    return joinTexts(parts.flat());
  }

  private nodesOf(item: VisualItem): RenderNode[] {
    switch (item.kind) {
      case "wrap":
        return this.wrapNodes(item);
      case "glyph":
      case "macro":
        return [textNode(item.text)];
      case "cite":
        return [this.citeNode(item)];
      case "ref":
        return [{ kind: "ref", command: item.command, labels: item.labels }];
      case "math":
        return [{ kind: "math", latex: item.latex }];
      case "render":
        return item.nodes;
      case "command":
        return [textNode(this.argumentText(item))];
      case "layout":
        return [LAYOUT_NODES[item.effect] ?? textNode("")];
      default:
        return [];
    }
  }

  private wrapNodes(item: ItemOf<"wrap">): RenderNode[] {
    const children = this.nodesIn(contentRange(item));
    if (BOX_COMMANDS.has(commandNameAt(this.text, item.from) ?? ""))
      return [{ kind: "box", children: trimmed(children) }];
    const style = item.level === null ? item.style : "bold";
    return style === "plain" || style === "macro"
      ? children
      : [{ kind: "styled", style, children }];
  }

  private citeNode(item: ItemOf<"cite">): RenderNode {
    const notes = item.notes.map(({ from, to }) => this.text.slice(from, to));
    const prenote = noteText(item.prenote ?? notes.at(-2));
    return {
      kind: "cite",
      keys: item.keys,
      command: item.format ?? item.command,
      prenote,
      postnote: noteText(notes.at(-1)),
    };
  }

  private argumentText({ from, to, name }: ItemOf<"command">): string {
    const written = this.text.slice(from + 1 + name.length, to);
    return plainText(
      composeAccents(written.replace(/^(?:\[[^\]]*\])+/, "").replaceAll("}{", "} {")),
    );
  }
}

/** The render nodes of a whole fragment, from its items. */
export function fragmentNodes(text: string, items: readonly VisualItem[]): RenderNode[] {
  return trimmed(new NodeBuilder(text, items).nodesIn({ from: 0, to: text.length }));
}
