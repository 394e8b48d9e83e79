import type { TemplateInfo, TemplateKind, TemplateMeta } from "@/bridge/templates";
import { type Author, type DocumentMeta } from "@/latex/presets/meta";
import { typesetEmail } from "@/latex/presets/rendering";
import { STARTER_BIBLIOGRAPHY } from "@/latex/presets/starter";
import { escapeText } from "@/latex/scan/plain-text";

export const KIND_LABELS: Record<TemplateKind, string> = {
  class: "Journal class",
  project: "Project",
  pandoc: "Pandoc template",
};

export type Category = "all" | "papers" | "journals" | "books" | "templates";

export const CATEGORIES: readonly { id: Exclude<Category, "templates">; label: string }[] = [
  { id: "all", label: "All presets" },
  { id: "papers", label: "Papers" },
  { id: "journals", label: "Journals" },
  { id: "books", label: "Theses and books" },
];

export const DEFAULT_PROJECT_NAME = "Untitled";

/** The metadata as it is used: trimmed, without empty authors and keywords. */
export function normaliseMeta(meta: DocumentMeta, keywordsText: string): DocumentMeta {
  const authors = meta.authors
    .map((author): Author => {
      const trimmed = {
        name: author.name.trim(),
        affiliation: author.affiliation.trim(),
        email: author.email.trim(),
      };
      const country = author.country?.trim();
      return country ? { ...trimmed, country } : trimmed;
    })
    .filter((author) => author.name !== "");
  const keywords = keywordsText
    .split(",")
    .map((keyword) => keyword.trim())
    .filter((keyword) => keyword !== "");
  return { ...meta, title: meta.title.trim(), abstract: meta.abstract.trim(), authors, keywords };
}

/**
 * A blank title becomes the project's name. Titles are LaTeX, so the name is escaped, except for
 * Pandoc, which escapes what it fills in itself.
 */
export function withTitle(meta: DocumentMeta, projectName: string, escape: boolean): DocumentMeta {
  if (meta.title !== "") return meta;
  const name = projectName.trim();
  return { ...meta, title: escape ? escapeText(name) : name };
}

export function templateMeta(meta: DocumentMeta): TemplateMeta {
  return { title: meta.title, authors: meta.authors.map((author) => author.name), date: meta.date };
}

/** Whether a project from this template can start with a bibliography. */
export function offersBibliography(template: TemplateInfo | null): boolean {
  return template === null || (template.kind === "class" && template.bibliographyStyle !== null);
}

export function bibliographyLabel(template: TemplateInfo | null): string {
  const style = template?.bibliographyStyle;
  return style ? `Add refs.bib, styled with ${style}.bst` : "Add refs.bib for references";
}

function authorLine({ name, affiliation, email }: Author): string {
  const parts = [name, affiliation, email && `\\texttt{${typesetEmail(email)}}`];
  return parts.filter((part) => part !== "").join(" \\\\ ");
}

/** The files that a project from a journal's class starts with. */
export function classProjectFiles(
  template: TemplateInfo,
  options: readonly string[],
  meta: DocumentMeta,
  withBibliography: boolean,
): { path: string; contents: string }[] {
  const className = template.className ?? "article";
  const chosen = options.length > 0 ? `[${options.join(",")}]` : "";
  const authors = meta.authors.map(authorLine).join(" \\and ");
  const cites = withBibliography && template.bibliographyStyle !== null;
  const lines = [
    `\\documentclass${chosen}{${className}}`,
    "\\usepackage{amsmath}",
    "\\usepackage{graphicx}",
    "",
    meta.title ? `\\title{${meta.title}}` : null,
    authors ? `\\author{${authors}}` : null,
    "",
    "\\begin{document}",
    meta.title || authors ? "\\maketitle" : null,
    meta.abstract ? `\\begin{abstract}\n${meta.abstract}\n\\end{abstract}` : null,
    "",
    "\\section{Introduction}",
    "",
    "Start writing here.",
    ...(cites
      ? [
          "",
          "Cite a source from refs.bib like this~\\cite{vedir1984}.",
          "",
          `\\bibliographystyle{${template.bibliographyStyle}}`,
          "\\bibliography{refs}",
        ]
      : []),
    "\\end{document}",
    "",
  ];
  const main = lines
    .filter((line) => line !== null)
    .join("\n")
    .replace(/\n{3,}/g, "\n\n");
  const files = [{ path: "main.tex", contents: main }];
  return cites ? [...files, { path: "refs.bib", contents: STARTER_BIBLIOGRAPHY }] : files;
}

/** The name that a project from an archive gets when the name field says nothing. */
export function archiveProjectName(typed: string, archive: string): string {
  const name = typed.trim();
  if (name !== "" && name !== DEFAULT_PROJECT_NAME) return name;
  const file = archive.split("/").at(-1) ?? archive;
  return file.replace(/\.(zip|tar\.gz|tgz|tar|gz)$/i, "");
}

/** "3 files: a, b, c, d, ..." */
export function filesSummary(files: readonly string[]): string {
  const count = `${files.length} ${files.length === 1 ? "file" : "files"}`;
  const shown = files.slice(0, 4).join(", ") + (files.length > 4 ? ", ..." : "");
  return files.length > 0 ? `${count}: ${shown}` : count;
}

export function kindDetail(template: TemplateInfo): string {
  const label = KIND_LABELS[template.kind];
  return template.className ? `${label}, class ${template.className}` : label;
}

export const PANDOC_MISSING = "pandoc-missing:";
