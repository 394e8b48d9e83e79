/**
 * Local storage that never fails. It holds only conveniences, so a missing, damaged or unreachable
 * value reads as absent and a write that doesn't fit is dropped.
 */

export function readStoredText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Null removes the key. */
export function storeText(key: string, text: string | null): void {
  try {
    if (text === null) localStorage.removeItem(key);
    else localStorage.setItem(key, text);
  } catch {
    // The value lives on in memory.
  }
}

/** Undefined when absent or not JSON. The caller checks the shape. */
export function readStoredJson(key: string): unknown {
  const text = readStoredText(key);
  try {
    return text === null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function storeJson(key: string, value: unknown): void {
  storeText(key, JSON.stringify(value));
}

/** The texts of a stored list. */
export function readStoredList(key: string): string[] {
  const list = readStoredJson(key);
  return Array.isArray(list) ? list.filter((item) => typeof item === "string") : [];
}
