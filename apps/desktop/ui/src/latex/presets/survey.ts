import {
  findMarkedBlock,
  type MarkedBlock,
  REGION_KINDS,
  type RegionKind,
} from "../generated-regions";
import { findDefinitions } from "../scan/definitions";
import { findBeginDocument, findEnvironment, readPackages } from "../scan/document";
import { blankRanges, mergeRanges, type Range } from "../scan/ranges";
import { type Command, Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { type DocumentMeta, emptyMeta } from "./meta";
import { argumentValue, readMeta } from "./read-meta";
import { readPresetRecord } from "./record";

function sameTitlePage(
  a: Pick<DocumentMeta, "title" | "abstract" | "keywords">,
  b: Pick<DocumentMeta, "title" | "abstract" | "keywords">,
): boolean {
  return (
    a.title === b.title &&
    a.abstract === b.abstract &&
    a.keywords.join("\n") === b.keywords.join("\n")
  );
}

/** A document as a preset finds it: the blocks that are the preset's and the rest, the user's. */
export class Survey {
  readonly blocks: MarkedBlock[];
  /** Scans the user's text, but not definitions: a command in one is mentioned, not used. */
  readonly own: Scanner;
  readonly beginDocument: Range | null;
  readonly preamble: Range;
  /** From `\begin{document}` to the last `\end{document}`, without both. */
  readonly body: Range;
  private foundFrontMatter?: Range | null;

  constructor(readonly text: string) {
    this.blocks = REGION_KINDS.flatMap((kind) => findMarkedBlock(text, kind) ?? []);
    const code = blankRanges(blankInert(text), mergeRanges(this.blocks));
    const definitions = findDefinitions(new Scanner(text, { code }));
    this.own = new Scanner(text, { code: blankRanges(code, definitions) });
    this.beginDocument = findBeginDocument(this.own);
    const { from, to } = this.beginDocument ?? { from: text.length, to: text.length };
    const end = this.own.code.lastIndexOf("\\end{document}");
    this.preamble = { from: 0, to: from };
    this.body = { from: to, to: end < to ? text.length : end };
  }

  block(kind: RegionKind): MarkedBlock | undefined {
    return this.blocks.find((block) => block.kind === kind);
  }

  ownPackages(): string[] {
    return readPackages(this.own, this.preamble).map(({ name }) => name);
  }

  frontMatter(): Range | null {
    if (this.foundFrontMatter === undefined) {
      const environment = findEnvironment(this.own, "frontmatter", this.body.from);
      this.foundFrontMatter = environment?.end ? environment : null;
    }
    return this.foundFrontMatter;
  }

  /** An `abstract` written in the body, which a preset's title block takes in when it comes. */
  abstractInBody(): Range | null {
    if (this.block("TITLE") || this.frontMatter()) return null;
    const found = findEnvironment(this.own, "abstract", this.body.from);
    return found?.end && found.to <= this.body.to ? found : null;
  }

  /** A `\title` between `\begin{document}` and `\maketitle`, where several publishers put it. */
  titleInBody(): Command | null {
    const maketitle = this.frontMatter() ? null : this.own.first("maketitle", "", this.body);
    return maketitle && this.own.first("title", "om", { from: this.body.from, to: maketitle.from });
  }

  /** What the title page says now, with whatever was written or edited by hand. */
  meta(): DocumentMeta {
    const record = readPresetRecord(this.text);
    const meta = { ...(record?.meta ?? emptyMeta()), ...this.handWrittenMeta() };
    for (const block of this.blocks) {
      if (block.kind === "BIBLIOGRAPHY") continue;
      const found = readMeta(new Scanner(this.text.slice(block.body.from, block.body.to)));
      const shown = {
        title: found.title ?? meta.title,
        abstract: block.kind === "TITLE" ? (found.abstract ?? "") : meta.abstract,
        // Books don't print their keywords, so finding none there means nothing.
        keywords:
          block.kind === "TITLE"
            ? (found.keywords ?? (record?.preset.chapters ? meta.keywords : []))
            : meta.keywords,
      };
      // A block as the preset wrote it may still say other than the preset line, when an undo
      // took back only one of them: what the document shows is what counts.
      if (record && !block.edited && sameTitlePage(shown, meta)) continue;
      if (!record) Object.assign(meta, found);
      Object.assign(meta, shown);
    }
    return meta;
  }

  private handWrittenMeta(): Partial<DocumentMeta> {
    if (this.block("PREAMBLE")) return {};
    // Without a body the preamble is the whole text, whose scanner is at hand.
    const metaIn = ({ from, to }: Range) =>
      readMeta(
        from === 0 && to === this.text.length
          ? this.own
          : new Scanner(this.text.slice(from, to), { code: this.own.code.slice(from, to) }),
      );
    const frontMatter = this.frontMatter();
    const title = this.titleInBody();
    const abstract = this.abstractInBody();
    return {
      ...metaIn(this.preamble),
      ...(frontMatter && metaIn(frontMatter)),
      ...(title && { title: argumentValue(title) }),
      ...(abstract && { abstract: metaIn(abstract).abstract }),
    };
  }
}
