import type { DocumentMeta } from "./meta";
import type { OptionValues } from "./options";
import type { PreambleBuilder } from "./preamble-builder";

/** What a preset's renderer works from. It writes its preamble into `preamble`. */
export interface Rendering {
  className: string;
  values: OptionValues;
  defaults: OptionValues;
  meta: DocumentMeta;
  bibFiles: readonly string[];
  preamble: PreambleBuilder;
}

/** The two generated parts of the document's body. Empty lines of `title` are dropped. */
export interface RenderedBody {
  title: string[];
  bibliography: string;
}

export type Renderer = (rendering: Rendering) => RenderedBody;

export function joinPresent(parts: readonly string[], separator: string): string {
  return parts.filter(Boolean).join(separator);
}

export function documentClass(name: string, options: readonly string[]): string {
  return `\\documentclass[${joinPresent(options, ",")}]{${name}}`;
}

/** `\name{argument}`, or nothing without an argument. */
export function command(name: string, argument = ""): string {
  return argument && `\\${name}{${argument}}`;
}

/** The environment around `body`, or nothing without a body. */
export function environment(name: string, body: string): string {
  return body && `\\begin{${name}}\n${body}\n\\end{${name}}`;
}

/** Written also for an empty title, because `\maketitle` without `\title` is an error. */
export function titleCommand(meta: DocumentMeta): string {
  return `\\title{${meta.title}}`;
}

/** An address as running text. Characters that are escaped already stay so. */
export function typesetEmail(email: string): string {
  return email.replace(/\\.|[_&%#$]/g, (found) => (found.length > 1 ? found : `\\${found}`));
}

/** The commands that make BibTeX list `bibFiles`; nothing when there are none. */
export function bibtexCommands(style: string, bibFiles: readonly string[]): string {
  const names = bibFiles.map((file) => file.replace(/\.bib$/, "")).join(",");
  return names && `\\bibliographystyle{${style}}\n\\bibliography{${names}}`;
}
