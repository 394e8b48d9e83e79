import { compileTex } from "@test/tex";
import { expect, it } from "vitest";
import { listingHead, setListingOption } from "./head";
import { LISTING_LANGUAGES, listingLanguage } from "./languages";

it("reads the head of a listing", () => {
  const head =
    "\\begin{lstlisting}[language=C, caption={a, [b]}, numbers=left, language={[Sharp]C}]";
  expect(listingHead(`${head}\n[x]`, 10)).toMatchObject({
    language: "[Sharp]C",
    caption: "a, [b]",
    numbers: true,
    headEnd: 10 + head.length,
  });
  expect(listingHead("\\begin{minted}[linenos=false]{py}")).toMatchObject({
    language: "py",
    numbers: false,
  });
  expect(listingHead("\\begin{minted}\n{py}")).toBeNull();
  expect(["[Sharp]C", "{SH}", "Cobol", ""].map((name) => listingLanguage(name)?.label)).toEqual([
    "C",
    "Shell",
    undefined,
    "Plain text",
  ]);
});

it("rewrites one option and keeps the others", () => {
  expect(setListingOption("a=1,caption=x , b,caption=y", "caption", "p, q")).toBe(
    "a=1, caption={p, q}, b",
  );
  expect(setListingOption("a=1", "b", "2")).toBe("a=1, b=2");
  expect(setListingOption("a=1, b", "a", null)).toBe("b");
});

it("names and defines languages so that the listings package takes them", async () => {
  const definitions = LISTING_LANGUAGES.map(({ definition }) => definition ?? "").join("\n");
  const listings = LISTING_LANGUAGES.map(
    ({ id }) => `\\begin{lstlisting}[language={${id}}]\nif "x" # y // z\n\\end{lstlisting}`,
  );
  const build = await compileTex(
    `\\documentclass{article}\\usepackage{listings}\n${definitions}\\begin{document}\n${listings.join("\n")}\n\\end{document}`,
  );
  expect(build.errors).toEqual([]);
});
