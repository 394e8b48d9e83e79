/** A topic as the user typed it: trimmed, blanks collapsed, at most 60 characters. */
export function tidyTopic(text: string): string {
  return text.replace(/\s+/g, " ").trim().slice(0, 60);
}

const folded = (topic: string) => tidyTopic(topic).toLowerCase();

/** The topics with `topic` added, unless it is there already in another letter case. */
export function withTopic(topics: readonly string[], topic: string): string[] {
  const tidy = tidyTopic(topic);
  if (!tidy || topics.some((known) => folded(known) === folded(tidy))) return [...topics];
  return [...topics, tidy];
}

export function withoutTopic(topics: readonly string[], topic: string): string[] {
  return topics.filter((known) => folded(known) !== folded(topic));
}
