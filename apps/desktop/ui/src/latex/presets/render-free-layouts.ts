// The presets whose look the user chooses: article, thesis and book.

import type { Author } from "./meta";
import type { OptionValues } from "./options";
import { KOMA, type Margins, MEMOIR, type PageLayout } from "./page-layouts";
import { renderBibliography } from "./render-bibliography";
import {
  command,
  documentClass,
  environment,
  joinPresent,
  type Renderer,
  type Rendering,
  titleCommand,
  typesetEmail,
} from "./rendering";
import { typeface } from "./typefaces";

export const KEYWORDS_LEAD = "\\noindent\\textbf{Keywords:}";
export const ABSTRACT_CHAPTER = "\\chapter*{Abstract}";

const SYSTEM_FONT_PACKAGES = ["fontspec", "unicode-math", "polyglossia"];
const EVEN_MARGINS: Partial<Record<string, string>> = { narrow: "20", wide: "35" };
const LINK_COLOURS: Partial<Record<string, string>> = {
  blue: "0.1,0.25,0.55",
  red: "0.55,0.1,0.1",
};

function chosenMargins(values: OptionValues): Margins | null {
  const even = EVEN_MARGINS[values.margins];
  if (even) return { top: even, bottom: even, inner: even, outer: even };
  if (values.margins !== "custom") return null;
  const { marginTop: top, marginBottom: bottom, marginInner: inner, marginOuter: outer } = values;
  return { top, bottom, inner, outer };
}

function addClass({ className, values, preamble }: Rendering, layout: PageLayout, own: string[]) {
  const options = [
    layout.sizeOption(values.size),
    `${values.paper}paper`,
    `${values.sides}side`,
    values.paragraphs === "spaced" ? layout.spacedParagraphs.option : "",
  ];
  preamble.add(documentClass(className, [...options, ...own]));
}

function addType({ values, preamble }: Rendering) {
  const face = typeface(values.font);
  preamble.use("amsmath");
  if (face.amssymb) preamble.use("amssymb");
  if (!SYSTEM_FONT_PACKAGES.some((name) => preamble.userLoads(name))) {
    preamble.use("fontenc", "T1");
    preamble.useAll(face.packages);
    preamble.add(...face.lines);
  }
  preamble.use("babel", values.language);
  preamble.useAll(["microtype", "graphicx"]);
}

function addPage({ values, defaults, preamble }: Rendering, layout: PageLayout) {
  const margins = chosenMargins(values);
  if (margins) layout.setMargins(preamble, margins);
  if (values.spacing !== "single") layout.setSpacing(preamble, values.spacing);
  if (values.paragraphs === "spaced") preamble.add(...layout.spacedParagraphs.lines);
  if (values.numbering !== defaults.numbering) preamble.add(layout.numberingLine(values.numbering));
}

function addLinks({ values, preamble }: Rendering) {
  const colour = LINK_COLOURS[values.links];
  if (colour) preamble.use("hyperref", "", `\\hypersetup{colorlinks,allcolors={[rgb]{${colour}}}}`);
  else preamble.use("hyperref", "hidelinks");
}

function authorLines({ name, affiliation, email }: Author): string {
  return joinPresent([name, affiliation, command("texttt", typesetEmail(email))], " \\\\ ");
}

/** Writes the whole preamble and answers the bibliography commands. */
function renderPreamble(rendering: Rendering, layout: PageLayout, classOptions: string[] = []) {
  const { meta, preamble } = rendering;
  addClass(rendering, layout, classOptions);
  addType(rendering);
  addPage(rendering, layout);
  const bibliography = renderBibliography(rendering);
  addLinks(rendering);
  const authors = joinPresent(meta.authors.map(authorLines), " \\and ");
  preamble.add(titleCommand(meta), `\\author{${authors}}`, command("date", meta.date));
  return bibliography;
}

/** A book's text block is off centre to leave room for the binding; its title page should not be. */
function centreOnPaper(titlePage: string): string {
  const offset = "\\dimexpr(\\paperwidth-\\textwidth)/2-1in-\\oddsidemargin\\relax";
  return `\\AddToHook{env/${titlePage}/begin}{\\setlength{\\hoffset}{${offset}}}`;
}

function frontMatter(...parts: string[]): string[] {
  return ["\\frontmatter", ...parts, "\\tableofcontents", "\\mainmatter"];
}

export const renderArticle: Renderer = (rendering) => {
  const { abstract, keywords } = rendering.meta;
  const keywordsLine = keywords.length > 0 ? `${KEYWORDS_LEAD} ${keywords.join(", ")}` : "";
  return {
    bibliography: renderPreamble(rendering, KOMA),
    title: ["\\maketitle", environment("abstract", abstract), keywordsLine],
  };
};

export const renderThesis: Renderer = (rendering) => {
  const { abstract } = rendering.meta;
  const bibliography = renderPreamble(rendering, KOMA, ["open=right"]);
  rendering.preamble.add(centreOnPaper("titlepage"));
  return {
    bibliography,
    title: frontMatter("\\maketitle", abstract && `${ABSTRACT_CHAPTER}\n${abstract}`),
  };
};

export const renderBook: Renderer = (rendering) => {
  const bibliography = renderPreamble(rendering, MEMOIR);
  rendering.preamble.add(centreOnPaper("titlingpage"));
  const titlePage = environment("titlingpage", "\\maketitle");
  return {
    bibliography,
    title: frontMatter(titlePage, environment("abstract", rendering.meta.abstract)),
  };
};
