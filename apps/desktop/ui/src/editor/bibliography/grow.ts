/** Makes a text area as tall as its text; the web view has no CSS for it. */
export function fitHeight(area: HTMLTextAreaElement, _value: string): () => void {
  const fit = () => {
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight}px`;
  };
  fit();
  area.addEventListener("input", fit);
  return () => area.removeEventListener("input", fit);
}
