/**
 * Writes third-party.json: the programs, libraries and data that this build of Orvu is made of or
 * downloads, each with its licence and the full licence texts, for the about view.
 */
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

const root = join(dirname(new URL(import.meta.url).pathname), "..");
const LICENCE_FILE = /^(licen[cs]e|copying|notice)(\b|[.-_])/i;
// Fonts and dictionaries arrive as npm packages, but they are data, not code.
const DATA_PACKAGE = /^(@fontsource\/|dictionary-)/;

/** Licence texts are stored once each, under a digest of their words. */
class Texts {
  all = {};
  add(text) {
    const id = createHash("sha256").update(text).digest("hex").slice(0, 16);
    this.all[id] = text;
    return id;
  }
}

const readJson = (path) => JSON.parse(readFileSync(path, "utf8"));

function personName(person) {
  if (!person) return undefined;
  return typeof person === "string" ? person.replace(/\s*[<(].*$/, "") : person.name;
}

function repositoryUrl(repository) {
  const url = typeof repository === "string" ? repository : repository?.url;
  if (!url) return undefined;
  return url
    .replace(/^git\+/, "")
    .replace(/\.git$/, "")
    .replace(/^git:/, "https:");
}

/** The folder of a package as Node resolves it from `from`. */
function packageFolder(name, from) {
  for (let folder = from; ; folder = dirname(folder)) {
    const candidate = join(folder, "node_modules", name);
    if (existsSync(join(candidate, "package.json"))) return candidate;
    if (folder === dirname(folder)) return null;
  }
}

/** Every package that the interface's dependencies bring, each once. */
function interfacePackages(texts) {
  const seen = new Map();
  const visit = (name, from) => {
    const folder = packageFolder(name, from);
    if (!folder) return;
    const manifest = readJson(join(folder, "package.json"));
    const key = `${manifest.name}@${manifest.version}`;
    if (seen.has(key)) return;
    const licenceFiles = readdirSync(folder)
      .filter((file) => LICENCE_FILE.test(file))
      .sort();
    seen.set(key, {
      name: manifest.name,
      version: manifest.version,
      licence:
        typeof manifest.license === "string"
          ? manifest.license
          : (manifest.license?.type ?? "SEE LICENSE"),
      authors: personName(manifest.author) ?? manifest.contributors?.map(personName).join(", "),
      url:
        manifest.homepage ??
        repositoryUrl(manifest.repository) ??
        `https://www.npmjs.com/package/${manifest.name}`,
      texts: licenceFiles.map((file) => texts.add(readFileSync(join(folder, file), "utf8"))),
    });
    for (const dependency of Object.keys(manifest.dependencies ?? {})) visit(dependency, folder);
  };
  for (const name of Object.keys(readJson(join(root, "package.json")).dependencies))
    visit(name, root);
  return [...seen.values()];
}

function debianVersion(name) {
  try {
    return execFileSync("dpkg-query", ["-W", "-f=${Version}", name], { encoding: "utf8" }).trim();
  } catch {
    return null;
  }
}

/** What the core links or compiles in from the system's packages, as this system has them. */
function systemPackages(list, texts) {
  return readJson(join(root, list)).flatMap((library) => {
    const version = debianVersion(library.package);
    const copyright = `/usr/share/doc/${library.package}/copyright`;
    if (!version) return [];
    const { package: _package, ...entry } = library;
    return [
      {
        ...entry,
        version,
        texts: existsSync(copyright) ? [texts.add(readFileSync(copyright, "utf8"))] : [],
      },
    ];
  });
}

/** The programs that Orvu downloads when asked: only Pandoc. */
function programs(texts) {
  const release = readFileSync(join(root, "core/pandoc/release.h"), "utf8");
  const version = /pinned_pandoc_version = "([^"]+)"/.exec(release)?.[1];
  if (!version) return [];
  const gpl = "/usr/share/common-licenses/GPL-2";
  return [
    {
      name: "Pandoc",
      version,
      licence: "GPL-2.0-or-later",
      authors: "John MacFarlane and contributors",
      url: "https://pandoc.org",
      source: `https://github.com/jgm/pandoc/archive/refs/tags/${version}.tar.gz`,
      use: "Converts Word and Markdown documents, and exports to Word, Markdown, HTML and EPUB. Orvu downloads it when you first need it.",
      texts: existsSync(gpl) ? [texts.add(readFileSync(gpl, "utf8"))] : [],
    },
  ];
}

export function writeNotices(folder) {
  const texts = new Texts();
  const packages = interfacePackages(texts);
  const notices = {
    programs: programs(texts),
    interface: packages.filter(({ name }) => !DATA_PACKAGE.test(name)),
    core: systemPackages("scripts/core-libraries.json", texts),
    data: [
      ...packages.filter(({ name }) => DATA_PACKAGE.test(name)),
      ...systemPackages("scripts/core-data.json", texts),
    ],
    texts: texts.all,
  };
  writeFileSync(join(folder, "third-party.json"), JSON.stringify(notices));
}
