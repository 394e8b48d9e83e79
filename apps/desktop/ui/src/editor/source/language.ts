import {
  defineLanguageFacet,
  DocInput,
  foldNodeProp,
  Language,
  languageDataProp,
  LanguageDescription,
  LanguageSupport,
  ParseContext,
} from "@codemirror/language";
import { languages } from "@codemirror/language-data";
import { parseMixed, type Input, type NestedParse, type SyntaxNodeRef } from "@lezer/common";
import { styleTags, tags } from "@lezer/highlight";
import { listingHead } from "@/latex/listings/head";
import { listingMode } from "@/latex/listings/languages";
import { lineEnd, lineStart } from "@/latex/scan/lines";
import { verbatimEnvironmentAt } from "@/latex/scan/verbatim";
import { contentOf, latexNodes } from "@/latex/syntax/nodes";
import { LatexParser, type InputReader } from "@/latex/syntax/parser";
import { textOf } from "./syntax";

/** The editor mode for the language that a listing names. */
export function listingDescription(identifier: string | null): LanguageDescription | null {
  const mode = listingMode(identifier);
  return mode ? LanguageDescription.matchLanguageName(languages, mode, false) : null;
}

function nestListing(node: SyntaxNodeRef, input: Input): NestedParse | null {
  if (node.name !== "VerbatimEnvironment") return null;
  const text = input.read(node.from, node.to);
  const description = listingDescription(listingHead(text)?.language ?? null);
  const listing = description && verbatimEnvironmentAt(text, 0);
  if (!listing) return null;
  const from = lineEnd(text, 0) + 1;
  const to = listing.contentTo < listing.to ? lineStart(text, listing.contentTo) : listing.to;
  if (from >= to) return null;
  return {
    parser:
      description.support?.language.parser ?? ParseContext.getSkippingParser(description.load()),
    overlay: [{ from: node.from + from, to: node.from + to }],
  };
}

const languageData = defineLanguageFacet({
  commentTokens: { line: "%" },
  closeBrackets: { brackets: ["{", "["] },
});

const nodes = latexNodes.extend(
  styleTags({
    CommandName: tags.tagName,
    "BeginCommand EndCommand": tags.keyword,
    EnvName: tags.className,
    "{ }": tags.brace,
    Special: tags.operator,
    Comment: tags.lineComment,
    "VerbatimEnvironment VerbCommand": tags.monospace,
    "InlineMath/... DisplayMath/...": tags.special(tags.string),
    "MathShift DisplayShift MathOpen MathClose": tags.processingInstruction,
  }),
  foldNodeProp.add({
    "Environment Group": (node) => {
      const { from, to, closed } = contentOf(node);
      return closed ? { from, to } : null;
    },
  }),
  languageDataProp.add({ Document: languageData }),
);

/** Every parse reads the whole file, which joining its lines anew would make cost a file's worth. */
const readDocument: InputReader = (input, from, to) => {
  if (!(input instanceof DocInput)) return input.read(from, to);
  const text = textOf(input.doc);
  return from === 0 && to === text.length ? text : text.slice(from, to);
};

const latex = new Language(
  languageData,
  new LatexParser(nodes, parseMixed(nestListing), readDocument),
  [],
  "latex",
);

/** LaTeX with highlighting tags, folding, `%` comments, and listings in their own languages. */
export function latexLanguage(): LanguageSupport {
  return new LanguageSupport(latex);
}
