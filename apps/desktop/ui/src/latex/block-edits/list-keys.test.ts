import { describe, expect, it } from "vitest";
import { readBlocks } from "../blocks/read-blocks";
import { backspaceInItem, enterInItem, indentItem, outdentItem, type ListEdit } from "./list-keys";

type Key = typeof enterInItem;

/** Runs `key` with the cursor at "|", and shows the result with the cursor as "|". */
function press(key: Key, marked: string): string | null {
  const at = marked.indexOf("|");
  const text = marked.replace("|", "");
  const edit: ListEdit | null = key(text, readBlocks(text), at);
  if (!edit) return null;
  const result = text.slice(0, edit.from) + edit.insert + text.slice(edit.to);
  return `${result.slice(0, edit.cursor)}|${result.slice(edit.cursor)}`;
}

const list = (...lines: string[]) => ["Before.", ...lines, "After."].join("\n");

describe("the keys in a list", () => {
  it.each([
    [
      "Enter after an item's text starts the next one",
      enterInItem,
      list("\\begin{itemize}", "  \\item one  |", "\\end{itemize}"),
      list("\\begin{itemize}", "  \\item one", "  \\item |", "\\end{itemize}"),
    ],
    [
      "Enter on an empty last item leaves the list",
      enterInItem,
      list("\\begin{itemize}", "  \\item one", "  \\item |", "\\end{itemize}"),
      list("\\begin{itemize}", "  \\item one", "\\end{itemize}", "|"),
    ],
    [
      "Enter on the only, empty item removes the list",
      enterInItem,
      list("\\begin{itemize}", "  \\item |", "\\end{itemize}"),
      list("|"),
    ],
    [
      "Tab nests an item under the one before",
      indentItem,
      list("\\begin{itemize}", "  \\item one", "  \\item tw|o", "\\end{itemize}"),
      list(
        "\\begin{itemize}",
        "  \\item one",
        "  \\begin{itemize}",
        "    \\item tw|o",
        "  \\end{itemize}",
        "\\end{itemize}",
      ),
    ],
    [
      "Tab joins a nested list that ends the item before",
      indentItem,
      list(
        "\\begin{itemize}",
        "  \\item one",
        "  \\begin{itemize}",
        "    \\item two",
        "  \\end{itemize}",
        "  \\item |three",
        "\\end{itemize}",
      ),
      list(
        "\\begin{itemize}",
        "  \\item one",
        "  \\begin{itemize}",
        "    \\item two",
        "    \\item |three",
        "  \\end{itemize}",
        "\\end{itemize}",
      ),
    ],
    [
      "Shift-Tab takes a nested item out, and splits its list around it",
      outdentItem,
      list(
        "\\begin{itemize}",
        "  \\item one",
        "  \\begin{itemize}",
        "    \\item two",
        "    \\item |three",
        "    \\item four",
        "  \\end{itemize}",
        "\\end{itemize}",
      ),
      list(
        "\\begin{itemize}",
        "  \\item one",
        "  \\begin{itemize}",
        "    \\item two",
        "  \\end{itemize}",
        "  \\item |three",
        "  \\begin{itemize}",
        "    \\item four",
        "  \\end{itemize}",
        "\\end{itemize}",
      ),
    ],
    [
      "Backspace before a later item's text joins it to the item before",
      backspaceInItem,
      list("\\begin{itemize}", "  \\item one", "  \\item |two", "\\end{itemize}"),
      list("\\begin{itemize}", "  \\item one", "  |two", "\\end{itemize}"),
    ],
    [
      "Backspace before the first item's text takes it out of the list",
      backspaceInItem,
      list("\\begin{enumerate}", "  \\item |one", "  \\item two", "\\end{enumerate}"),
      list("|one", "\\begin{enumerate}", "  \\item two", "\\end{enumerate}"),
    ],
  ])("%s", (_, key, before, after) => {
    expect(press(key, before)).toBe(after);
  });

  it("leaves the keys to others outside a list and on the first item for Tab", () => {
    expect(press(enterInItem, "Plain| text.")).toBeNull();
    expect(
      press(indentItem, list("\\begin{itemize}", "  \\item |one", "\\end{itemize}")),
    ).toBeNull();
    expect(
      press(outdentItem, list("\\begin{itemize}", "  \\item |one", "\\end{itemize}")),
    ).toBeNull();
  });
});
