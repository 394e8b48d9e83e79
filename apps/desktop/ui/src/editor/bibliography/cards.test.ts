// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { openEditor } from "@test/editor";
import { flushSync, tick } from "svelte";
import { describe, expect, it } from "vitest";

const MAIN = "\\documentclass{article}\n\\begin{document}\n\\end{document}\n";
const REFS = String.raw`@string{nat = "Nature"}
@article{moon2020,
  author  = {Moon, Ada},
  title   = {Tides},
  journal = nat # " Letters",
  year    = 2020,
}

@book{open, title = {Half
@misc{sun, title = {Sun}, pages = 3}
`;

async function openBib(files: Record<string, string>) {
  // jsdom scrolls nothing.
  Element.prototype.scrollIntoView = () => {};
  const opened = await openEditor({ "main.tex": MAIN, ...files }, "blocks");
  await opened.editor.open("refs.bib");
  flushSync();
  const root = opened.editor.view.dom;
  const text = () => opened.editor.view.state.doc.toString();
  const find = <T extends Element>(selector: string) => root.querySelector<T>(selector)!;
  const cards = () => [...root.querySelectorAll<HTMLElement>(".bib-list > *")];
  const settle = async () => {
    flushSync();
    await tick();
    flushSync();
  };
  const typeInto = async (element: HTMLInputElement | HTMLTextAreaElement, value: string) => {
    element.value = value;
    element.dispatchEvent(new Event("input", { bubbles: true }));
    await settle();
  };
  const press = async (element: Element, key: string, init: KeyboardEventInit = {}) => {
    element.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, ...init }));
    await settle();
  };
  const click = async (label: string) => {
    const button = [...root.querySelectorAll("button")].find(
      (candidate) => candidate.textContent?.trim() === label,
    )!;
    button.click();
    await settle();
  };
  return { ...opened, root, text, find, cards, settle, typeInto, press, click };
}

const field = (name: string) => `textarea.value[data-field="${name}"]`;

describe("the cards of a .bib file", () => {
  it("edits one entry and leaves the rest of the file as it was", async () => {
    const bib = await openBib({ "refs.bib": REFS });
    expect(bib.cards().map((card) => card.getAttribute("aria-label"))).toEqual([
      "Abbreviation, press Enter to edit",
      "Tides, Journal article, press Enter to edit",
      "Entry with a syntax error, press Enter to edit",
      "Sun, Other, press Enter to edit",
    ]);
    expect(bib.find(".bar").textContent).toContain("2 references");

    await bib.press(bib.cards()[1], "Enter");
    await bib.typeInto(bib.find(field("title")), "Spring tides");
    expect(bib.text()).toBe(REFS.replace("{Tides}", "{Spring tides}"));

    // Unbalanced, the file waits; balanced again, it follows.
    await bib.typeInto(bib.find(field("title")), "Spring {tides");
    expect(bib.text()).toBe(REFS.replace("{Tides}", "{Spring tides}"));
    expect(bib.root.textContent).toContain("Nothing is saved until the braces match.");
    // Nor is a value that ends in a backslash, which would escape the brace that closes it.
    await bib.typeInto(bib.find(field("title")), "Spring \\");
    expect(bib.text()).toBe(REFS.replace("{Tides}", "{Spring tides}"));
    expect(bib.root.textContent).toContain("can't end in a single \\");
    await bib.click("Done");
    expect(bib.find(".open-card")).not.toBeNull();
    await bib.typeInto(bib.find(field("title")), "Spring {t}ides");
    await bib.click("Done");
    expect(bib.root.querySelector(".open-card")).toBeNull();
    expect(bib.text()).toBe(REFS.replace("{Tides}", "{Spring {t}ides}"));
  });

  it("mends a broken entry as source", async () => {
    const bib = await openBib({ "refs.bib": REFS });
    await bib.press(bib.cards()[2], "Enter");
    const source = bib.find<HTMLTextAreaElement>("textarea.source");
    expect(source.value).toBe("@book{open, title = {Half");
    await bib.click("Edit fields");
    expect(bib.root.textContent).toContain("Fix the BibTeX first.");
    await bib.typeInto(source, "@book{open, title = {Half}}");
    await bib.click("Edit fields");
    expect(bib.find<HTMLTextAreaElement>(field("title")).value).toBe("Half");
    await bib.click("Done");
    expect(bib.text()).toContain("\n\n@book{open,\n  title = {Half},\n}\n@misc{sun");
  });

  it("turns the form into source when an outside change leaves no single entry", async () => {
    const bib = await openBib({ "refs.bib": REFS });
    await bib.press(bib.cards()[3], "Enter");
    bib.find<HTMLTextAreaElement>(field("title")).focus();
    const end = bib.text().lastIndexOf("}");
    bib.editor.view.dispatch({ changes: { from: end, to: end + 1 } });
    await bib.settle();
    await bib.settle();
    const source = bib.find<HTMLTextAreaElement>("textarea.source");
    expect(source.value).toBe("@misc{sun, title = {Sun}, pages = 3");
    expect(document.activeElement).toBe(source);
  });

  it("drops the search along with its box when fewer than six references are left", async () => {
    const six = ["a", "b", "c", "d", "e", "f"].map((key) => `@misc{${key}, title = {T${key}}}\n`);
    const bib = await openBib({ "refs.bib": six.join("") });
    await bib.typeInto(bib.find<HTMLInputElement>("input.search"), "ta");
    expect(bib.cards()).toHaveLength(1);
    await bib.press(bib.cards()[0], "Enter");
    await bib.click("Delete");
    expect(bib.find("input.search")).toBeNull();
    expect(bib.cards()).toHaveLength(5);
  });

  it("focuses the shown card in the deleted one's place while a search hides others", async () => {
    const titles = ["Tide", "Sun", "Tide", "Sun", "Tide", "Sun", "Tide"];
    const bib = await openBib({
      "refs.bib": titles.map((title, index) => `@misc{k${index}, title = {${title}}}\n`).join(""),
    });
    await bib.typeInto(bib.find<HTMLInputElement>("input.search"), "tide");
    expect(bib.cards()).toHaveLength(4);
    await bib.press(bib.cards()[1], "Enter");
    await bib.click("Delete");
    await bib.settle();
    expect(bib.text()).not.toContain("k2");
    expect(document.activeElement).toBe(bib.cards()[1]);
  });

  it("keys a new reference by its first author and year, and drops it when left empty", async () => {
    const bib = await openBib({ "refs.bib": "" });
    expect(bib.root.textContent).toContain("No references yet");
    await bib.click("New reference");
    expect(bib.text()).toBe(
      "@article{reference,\n  author  = {},\n  title   = {},\n  journal = {},\n  year    = {},\n}\n",
    );
    await bib.typeInto(bib.find(field("author")), "Müller, Hans and Smith, J.");
    await bib.typeInto(bib.find(field("year")), "2021");
    expect(bib.find<HTMLInputElement>("input.key").value).toBe("muller2021");
    await bib.click("Done");
    expect(bib.text()).toBe(
      "@article{muller2021,\n  author = {Müller, Hans and Smith, J.},\n  year   = {2021},\n}\n",
    );

    await bib.click("New reference");
    expect(bib.text()).toContain("}\n\n@article{reference,");
    await bib.press(bib.find(field("author")), "Escape");
    expect(bib.text()).toBe(
      "@article{muller2021,\n  author = {Müller, Hans and Smith, J.},\n  year   = {2021},\n}\n",
    );
  });

  it("follows an undo of the open entry", async () => {
    const bib = await openBib({ "refs.bib": REFS });
    await bib.press(bib.cards()[3], "Enter");
    await bib.typeInto(bib.find(field("title")), "Moons");
    expect(bib.text()).toContain("@misc{sun,\n  title = {Moons},\n  pages = 3,\n}");
    undo(bib.editor.view);
    await bib.settle();
    expect(bib.text()).toBe(REFS);
    expect(bib.find<HTMLTextAreaElement>(field("title")).value).toBe("Sun");
    expect(bib.find(".bar").textContent).toContain("2 references");
  });

  it("redraws no other card while one is typed in, and still tells the keys of the others", async () => {
    const bib = await openBib({ "refs.bib": REFS });
    await bib.press(bib.cards()[1], "Enter");
    const others = bib.cards().filter((card) => !card.matches(".open-card"));
    await bib.typeInto(bib.find(field("title")), "Spring tides, and neap tides too");
    await bib.typeInto(bib.find(field("title")), "Neap");
    expect(bib.cards().filter((card) => !card.matches(".open-card"))).toEqual(others);
    expect(others.every((card) => card.isConnected)).toBe(true);

    const key = bib.find<HTMLInputElement>("input.key");
    await bib.typeInto(key, "sun");
    expect(bib.root.textContent).toContain("Another reference already uses this key.");
    await bib.typeInto(key, "moon2020");
    expect(bib.root.textContent).not.toContain("Another reference already uses this key.");

    // A card after the open one opens where it now stands.
    await bib.click("Done");
    await bib.press(bib.cards()[3], "Enter");
    await bib.typeInto(bib.find(field("title")), "Suns");
    expect(bib.text()).toBe(
      REFS.replace("{Tides}", "{Neap}").replace(
        "@misc{sun, title = {Sun}, pages = 3}",
        "@misc{sun,\n  title = {Suns},\n  pages = 3,\n}",
      ),
    );
  });
});
