import type { MenuEntry } from "@/kit/menu/entries";
import type { Arrangement } from "./arrange";
import { webAddress } from "./web-address";

/** The add menu of the research view. */
export const ADD_ENTRIES: readonly MenuEntry[] = [
  { id: "note", label: "Note", description: "Write something down" },
  { id: "link", label: "Link...", description: "Keep a web page" },
  { id: "quote", label: "Quote or text", description: "A passage, with its source if you like" },
  { id: "file", label: "File...", description: "A PDF or an image" },
];

/** The sort menu, for the board or one group. */
export const ARRANGE_ENTRIES: readonly (MenuEntry & { id: Arrangement })[] = [
  { id: "align", label: "Align", description: "Line the cards up in a grid, keeping their order." },
  { id: "created", label: "Sort by date added", description: "Newest cards first." },
  { id: "title", label: "Sort by title", description: "From A to Z." },
  { id: "kind", label: "Sort by kind", description: "Links, PDFs and files, images, then text." },
];

/** Why a typed text can't be added as a link, or null when it can. */
export function linkProblem(text: string): string | null {
  if (!text.trim()) return "Type or paste a web address first.";
  return webAddress(text.trim())
    ? null
    : "That doesn't look like a web address. It usually starts with https:// or www.";
}
