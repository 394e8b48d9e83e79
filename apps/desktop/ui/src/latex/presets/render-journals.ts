// The presets whose look a publisher fixes.

import type { Author } from "./meta";
import {
  bibtexCommands,
  command,
  documentClass,
  environment,
  joinPresent,
  type Renderer,
  titleCommand,
  typesetEmail,
} from "./rendering";

const MATH_AND_PICTURES = ["amsmath", "amssymb", "graphicx"];
const LINE_BREAK = " \\\\ ";

function distinctAffiliations(authors: readonly Author[]): string[] {
  return [...new Set(authors.map((author) => author.affiliation).filter(Boolean))];
}

function ieeeAuthor({ name, affiliation, email }: Author): string {
  const address = joinPresent([affiliation, typesetEmail(email)], LINE_BREAK);
  return joinPresent(
    [command("IEEEauthorblockN", name), command("IEEEauthorblockA", address)],
    "\n",
  );
}

export const renderIeee: Renderer = ({ className, values, meta, bibFiles, preamble }) => {
  preamble.add(documentClass(className, [values.format, `${values.paper}paper`]));
  preamble.useAll(["cite", ...MATH_AND_PICTURES]);
  const authors = joinPresent(meta.authors.map(ieeeAuthor), "\n\\and\n");
  preamble.add(titleCommand(meta), command("author", authors));
  return {
    title: [
      "\\maketitle",
      environment("abstract", meta.abstract),
      environment("IEEEkeywords", meta.keywords.join(", ")),
    ],
    bibliography: bibtexCommands("IEEEtran", bibFiles),
  };
};

function acmAuthor({ name, affiliation, email, country }: Author): string[] {
  const place = affiliation && command("institution", affiliation) + command("country", country);
  return [command("author", name), command("email", email), command("affiliation", place)];
}

export const renderAcm: Renderer = ({ className, values, meta, bibFiles, preamble }) => {
  preamble.add(documentClass(className, [values.format, values.review === "on" ? "review" : ""]));
  preamble.use("graphicx");
  return {
    title: [
      titleCommand(meta),
      ...meta.authors.flatMap(acmAuthor),
      environment("abstract", meta.abstract),
      command("keywords", meta.keywords.join(", ")),
      "\\maketitle",
    ],
    bibliography: bibtexCommands("ACM-Reference-Format", bibFiles),
  };
};

function lncsAuthorsAndInstitutes(authors: readonly Author[]): string[] {
  const institutes = distinctAffiliations(authors);
  const marked = ({ name, affiliation }: Author) =>
    affiliation && institutes.length > 1
      ? `${name}\\inst{${institutes.indexOf(affiliation) + 1}}`
      : name;
  const withEmails = (institute: string) => {
    const members = authors.filter((author) => author.affiliation === institute);
    const emails = members.map((author) => command("email", typesetEmail(author.email)));
    return joinPresent([institute, joinPresent(emails, ", ")], LINE_BREAK);
  };
  return [
    command("author", authors.map(marked).join(" \\and ")),
    command("institute", institutes.map(withEmails).join(" \\and ")),
  ];
}

export const renderLncs: Renderer = ({ className, meta, bibFiles, preamble }) => {
  preamble.add(documentClass(className, ["runningheads"]));
  preamble.use("fontenc", "T1");
  preamble.useAll(MATH_AND_PICTURES);
  const keywords = command("keywords", meta.keywords.join(" \\and "));
  return {
    title: [
      titleCommand(meta),
      ...lncsAuthorsAndInstitutes(meta.authors),
      "\\maketitle",
      environment("abstract", joinPresent([meta.abstract, keywords], "\n")),
    ],
    bibliography: bibtexCommands("splncs04", bibFiles),
  };
};

function elsevierAuthorsAndAffiliations(authors: readonly Author[]): string[] {
  const places = distinctAffiliations(authors);
  const mark = (place: string) => place && `[${places.indexOf(place) + 1}]`;
  return [
    ...authors.flatMap(({ name, affiliation, email }) => [
      `\\author${mark(affiliation)}{${name}}`,
      command("ead", email),
    ]),
    ...places.map((place) => `\\affiliation${mark(place)}{organization={${place}}}`),
  ];
}

export const renderElsevier: Renderer = ({ className, values, meta, bibFiles, preamble }) => {
  const authorYear = values.citations === "authoryear";
  preamble.add(documentClass(className, [values.format, authorYear ? "authoryear" : ""]));
  preamble.useAll(MATH_AND_PICTURES);
  return {
    title: [
      "\\begin{frontmatter}",
      titleCommand(meta),
      ...elsevierAuthorsAndAffiliations(meta.authors),
      environment("abstract", meta.abstract),
      environment("keyword", meta.keywords.join(" \\sep ")),
      "\\end{frontmatter}",
    ],
    bibliography: bibtexCommands(authorYear ? "elsarticle-harv" : "elsarticle-num", bibFiles),
  };
};
