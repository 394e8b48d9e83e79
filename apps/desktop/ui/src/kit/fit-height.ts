/** The text that each area was last made to fit. */
const fitted = new WeakMap<HTMLTextAreaElement, string>();

/** What the height holds besides the text's scroll height: the borders, or less the padding. */
function frame(area: HTMLTextAreaElement): number {
  const style = getComputedStyle(area);
  if (style.boxSizing === "border-box") {
    return parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
  }
  return -(parseFloat(style.paddingTop) + parseFloat(style.paddingBottom));
}

function fit(area: HTMLTextAreaElement): void {
  const before = fitted.get(area);
  const text = area.value;
  if (text === before) return;
  fitted.set(area, text);
  // A text that only grew is measured as it stands: dropping the height first would make the
  // browser lay out all the page below the area, thousands of cards, at every keystroke.
  const grew = before !== undefined && text.length > before.length;
  if (!grew) area.style.height = "auto";
  if (!grew || area.scrollHeight > area.clientHeight) {
    area.style.height = `${area.scrollHeight + frame(area)}px`;
  }
}

/** Makes a text area as tall as its text; the web view has no CSS for it. */
export function fitHeight(area: HTMLTextAreaElement, _value: string): () => void {
  const onInput = () => fit(area);
  fit(area);
  area.addEventListener("input", onInput);
  return () => area.removeEventListener("input", onInput);
}
