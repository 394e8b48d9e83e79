import { applyPreset, type PresetChoice } from "./apply";

const BIB_FILE = "refs.bib";

/** The one entry of a new project's bibliography. */
export const STARTER_BIBLIOGRAPHY = String.raw`@book{vedir1984,
  author    = {Vedir, Ziduzi Z.},
  title     = {The {\TeX}book},
  publisher = {Addison-Wesley},
  year      = {1984}
}
`;

/** The files of a new project. The metadata is TeX text, so a project's name must be escaped. */
export function starterFiles(
  choice: Omit<PresetChoice, "bibFiles">,
  withBibliography: boolean,
): { path: string; contents: string }[] {
  const citation = `Cite a source from ${BIB_FILE} like this~\\cite{vedir1984}.`;
  const skeleton = [
    "\\documentclass{article}",
    "\\begin{document}",
    `\\${choice.preset.chapters ? "chapter" : "section"}{Introduction}`,
    "",
    "Start writing here.",
    ...(withBibliography ? ["", citation] : []),
    "",
    "\\end{document}",
    "",
  ].join("\n");
  const bibFiles = withBibliography ? [BIB_FILE] : [];
  return [
    { path: "main.tex", contents: applyPreset(skeleton, { ...choice, bibFiles }).text },
    ...bibFiles.map((path) => ({ path, contents: STARTER_BIBLIOGRAPHY })),
  ];
}
