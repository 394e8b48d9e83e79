/** The text to show for whatever a call rejected with or the page threw. */
export function failureText(failure: unknown): string {
  const hasMessage = typeof failure === "object" && failure !== null && "message" in failure;
  return String(hasMessage ? failure.message : failure);
}

/**
 * Whether a failure says that the file does not exist. Only the system's code at the very end
 * counts: the rest of the text holds a file name, which may say anything.
 */
export function isNotFound(failure: unknown): boolean {
  return failureText(failure).endsWith("(os error 2)");
}
