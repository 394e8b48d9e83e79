/** Wraps a reader of one file's text so that it runs again only when that text has changed. */
export function cachedPerFile<Result>(
  read: (text: string, path: string) => Result,
): (text: string, path: string) => Result {
  const cache = new Map<string, { text: string; result: Result }>();
  return (text, path) => {
    let entry = cache.get(path);
    if (entry?.text !== text) {
      entry = { text, result: read(text, path) };
      cache.set(path, entry);
    }
    return entry.result;
  };
}
