/**
 * Functions that the driver runs inside the page. Each is sent as source text, so it can use
 * nothing from outside its own body.
 */

export type Outcome = { answer: unknown } | { bytes: number[] } | { failure: unknown };

export async function sendCommand(
  name: string,
  body: string | number[],
  headers: Record<string, string>,
): Promise<string> {
  const response = await fetch(`ipc://localhost/${encodeURIComponent(name)}`, {
    method: "POST",
    headers,
    body: typeof body === "string" ? body : new Uint8Array(body),
  });
  // Answered as text, since the driver would reorder keys and take an "error" key for its own.
  if (response.headers.get("Content-Type") === "application/octet-stream") {
    return JSON.stringify({ bytes: [...new Uint8Array(await response.arrayBuffer())] });
  }
  return `{"${response.ok ? "answer" : "failure"}":${await response.text()}}`;
}

/** The last visible, enabled control with this label, in the topmost dialog if one is open. */
export function findControl(label: string): HTMLElement | null {
  const dialogs = [...document.querySelectorAll("dialog:modal, [aria-modal=true]")];
  const controls = (dialogs.at(-1) ?? document).querySelectorAll<HTMLElement>(
    "button, a, input, select, textarea, summary, [role], [tabindex]",
  );
  const usable = [...controls].filter(
    (control) => control.getClientRects().length > 0 && !control.matches(":disabled"),
  );
  const isNamed = (control: HTMLElement) => {
    const labels = "labels" in control ? [...((control as HTMLInputElement).labels ?? [])] : [];
    const shown = [control, ...labels].flatMap((part) => [part, ...part.childNodes]);
    return [
      ...["aria-label", "title", "placeholder"].map((name) => control.getAttribute(name)),
      ...shown.map((part) => part.textContent),
    ].some((name) => name?.trim() === label);
  };
  return usable.findLast(isNamed) ?? null;
}

export function visibleText(selector: string): string {
  const elements = [...document.querySelectorAll<HTMLElement>(selector)];
  return elements.map((element) => element.innerText).join("\n");
}

export function recordEvents(): void {
  if ("recordedEvents" in window) return;
  const recordedEvents: unknown[] = [];
  Object.assign(window, { recordedEvents });
  window.addEventListener("orvu:event", (event) => {
    recordedEvents.push((event as CustomEvent).detail);
  });
}

/** Changes stored settings the way that Orvu's other window would. */
export function storeSettings(changes: object): void {
  const key = "settings";
  const stored = JSON.parse(localStorage.getItem(key) ?? "{}") as object;
  const newValue = JSON.stringify({ ...stored, ...changes });
  localStorage.setItem(key, newValue);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue, storageArea: localStorage }));
}

/** Resolves when transitions have ended and the result has been painted. */
export async function settled(): Promise<void> {
  await document.fonts.ready;
  const finite = document
    .getAnimations()
    .filter((animation) => animation.effect?.getTiming().iterations !== Infinity);
  await Promise.allSettled(finite.map((animation) => animation.finished));
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}
