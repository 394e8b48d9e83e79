let region: HTMLElement | undefined;

/** Tells a screen reader, politely, what just changed: "Added a row". */
export function announce(sentence: string): void {
  if (!region?.isConnected) {
    region = document.createElement("div");
    region.className = "visually-hidden";
    region.setAttribute("aria-live", "polite");
    document.body.append(region);
  }
  // A new node, so that the same sentence twice in a row is spoken twice.
  region.replaceChildren(document.createTextNode(sentence));
}
