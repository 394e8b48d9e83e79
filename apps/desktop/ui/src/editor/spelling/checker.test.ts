import { readFileSync } from "node:fs";
import { expect, it } from "vitest";
import { SpellChecker } from "./checker";

const dictionary = (name: string) =>
  ["aff", "dic"].map((kind) =>
    readFileSync(
      new URL(`../../../../../../node_modules/${name}/index.${kind}`, import.meta.url),
      "utf8",
    ),
  );

it("accepts the variant's words, Orvu's own, possessives and added words", () => {
  const [usAff, usDic] = dictionary("dictionary-en");
  const [gbAff, gbDic] = dictionary("dictionary-en-gb");
  const us = new SpellChecker(usAff, usDic, ["Vedir"]);
  const gb = new SpellChecker(gbAff, gbDic, []);
  expect(
    us.misspelled([
      "recieve",
      "receive",
      "colour",
      "LaTeX",
      "pgfplots",
      "Vedir",
      "Vedir’s",
      "Sentence",
    ]),
  ).toEqual(["recieve", "colour"]);
  expect(gb.misspelled(["colour", "recieve"])).toEqual(["recieve"]);
  expect(us.suggest("recieve")).toContain("receive");
  us.add("recieve");
  expect(us.isCorrect("recieve")).toBe(true);
});
