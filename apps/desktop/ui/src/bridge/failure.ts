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

/** How a Git command failed; `kind` tells what to offer, and "cancelled" is no error. */
export interface GitFailure {
  kind: string;
  message: string;
  /** The files that the failure concerns, such as those in conflict. */
  files: string[];
}

/** How a Zotero synchronisation failed. */
export interface SyncFailure {
  kind: string;
  message: string;
  /** Seconds to wait before trying again, when the server said so. */
  retryAfter: number | null;
}

/** A failure of the core's own record form, as against a sentence or a fault of the page. */
function asRecord(failure: unknown): { kind: unknown; message: unknown } | undefined {
  const isRecord =
    typeof failure === "object" && failure !== null && "kind" in failure && "message" in failure;
  return isRecord ? failure : undefined;
}

/** What a Git call rejected with, in one form whatever it was. */
export function gitFailure(failure: unknown): GitFailure {
  const record = asRecord(failure);
  if (!record) return { kind: "failed", message: failureText(failure), files: [] };
  const files = "files" in record && Array.isArray(record.files) ? record.files.map(String) : [];
  const kind = typeof record.kind === "string" && record.kind !== "" ? record.kind : "failed";
  return { kind, message: String(record.message), files };
}

/** What a Zotero synchronisation call rejected with, in one form whatever it was. */
export function syncFailure(failure: unknown): SyncFailure {
  const record = asRecord(failure);
  if (!record) return { kind: "other", message: failureText(failure), retryAfter: null };
  const retryAfter =
    "retryAfter" in record && typeof record.retryAfter === "number" ? record.retryAfter : null;
  return { kind: String(record.kind), message: String(record.message), retryAfter };
}
