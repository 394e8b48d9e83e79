/** Whether `text` ends in a control word that would take the start of `next` into its name. */
export function runsInto(text: string, next: string): boolean {
  return /\\[a-zA-Z]+$/.test(text) && /^\p{L}/u.test(next);
}
