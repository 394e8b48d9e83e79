import { expect, test } from "vitest";
import { fileName, parentFolder, shortenHome } from "./paths";

test.each([
  ["/home/ada/Papers/Thesis/", "Thesis", "~/Papers"],
  ["/home/ada/a\\b", "a\\b", "~"],
  ["/homework/ada/notes", "notes", "/homework/ada"],
  ["/srv", "srv", "/"],
  ["main.tex", "main.tex", ""],
])("%s is %j in %j", (path, name, parent) => {
  expect([fileName(path), shortenHome(parentFolder(path))]).toEqual([name, parent]);
});
