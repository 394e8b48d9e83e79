import type { StarterFile } from "@/bridge/project";
import { applyPreset } from "@/latex/presets/apply";
import { emptyMeta, type DocumentMeta } from "@/latex/presets/meta";
import { findPreset } from "@/latex/presets/presets";
import type { TextFile } from "./fingerprint";

const texts = import.meta.glob<string>("./**/*.{tex,bib,mmd}", {
  base: "./files",
  query: "?raw",
  import: "default",
  eager: true,
});

const dataUrls = import.meta.glob<string>("./**/*.{pdf,png}", {
  base: "./files",
  query: "?inline",
  import: "default",
  eager: true,
});

const META: DocumentMeta = {
  ...emptyMeta(),
  title: "Welcome to Orvu",
  authors: [{ name: "Orvu", affiliation: "", email: "" }],
  abstract:
    "This short guide is an Orvu project like any other. Each section explains one part of Orvu and shows it working on itself, so you can try everything right here.",
};

/** The preset writes the preamble, so that the guide is laid out as a new project would be. */
function withLayout(text: string): string {
  const preset = findPreset("article");
  if (!preset) throw new Error("The Article layout is missing.");
  const choice = { preset, options: { links: "blue" }, meta: META, bibFiles: ["refs.bib"] };
  return applyPreset(text, choice).text;
}

function bytesOf(dataUrl: string): number[] {
  const base64 = dataUrl.slice(dataUrl.indexOf(",") + 1);
  return Array.from(atob(base64), (character) => character.charCodeAt(0));
}

const pathOf = (key: string) => key.slice("./".length);

export const GUIDE_TEXTS: TextFile[] = Object.entries(texts).map(([key, text]) => ({
  path: pathOf(key),
  contents: pathOf(key) === "main.tex" ? withLayout(text) : text,
}));

export const GUIDE_PICTURES: StarterFile[] = Object.entries(dataUrls).map(([key, dataUrl]) => ({
  path: pathOf(key),
  contents: "",
  bytes: bytesOf(dataUrl),
}));
