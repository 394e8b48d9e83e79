import { describe, expect, it } from "vitest";
import { setupDetail } from "./setup-details";

const tex = String.raw;

describe("the detail of a setup command", () => {
  it.each([
    [
      "addcontentsline",
      ["toc", "section", tex`Tides --- a \emph{first} look\ppno`],
      "Tides – a first look",
    ],
    ["markboth", ["Tides~and\\,waves", "Tides and waves"], "Tides and waves"],
    ["markboth", ["", tex`50\% {\bf off}`], "50% off"],
    ["hypersetup", ["colorlinks, pdftitle={\\me}"], "colorlinks, pdftitle=Ada"],
    ["definecolor", ["brand", "HTML", "1F5FA8"], "brand HTML 1F5FA8"],
  ])("of %s %j is %j", (name, args, detail) => {
    const macros = new Map([["me", { arity: 0, optional: undefined, body: "Ada" }]]);
    expect(setupDetail(name, args, macros)).toBe(detail);
  });
});
