/** The road to the core: one request per command, answered once. */

/** Named arguments, with the core's camelCase keys. */
export type Arguments = object;

/** Header values of a call that carries bytes; an undefined one is left out. */
export type CallHeaders = Record<string, string | undefined>;

/**
 * Runs a command and answers its JSON result. Rejects with the core's failure value: a message
 * text for most commands, a record for Git and Zotero synchronisation (see `failureText`).
 */
export async function call<Answer = null>(name: string, args: Arguments = {}): Promise<Answer> {
  const response = await postJson(name, args);
  return (await response.json()) as Answer;
}

/** Runs a command that answers raw bytes. */
export async function callForBytes(
  name: string,
  args: Arguments = {},
): Promise<Uint8Array<ArrayBuffer>> {
  const response = await postJson(name, args);
  return new Uint8Array(await response.arrayBuffer());
}

/** Runs a command whose body is `bytes`; its other values travel as percent-encoded headers. */
export async function callWithBytes<Answer = null>(
  name: string,
  bytes: Uint8Array,
  headers: CallHeaders = {},
): Promise<Answer> {
  const encoded: Record<string, string> = { "Content-Type": "application/octet-stream" };
  for (const [header, value] of Object.entries(headers)) {
    if (value !== undefined) encoded[header] = encodeURIComponent(value);
  }
  const response = await post(name, bytes as Uint8Array<ArrayBuffer>, encoded);
  return (await response.json()) as Answer;
}

function postJson(name: string, args: Arguments): Promise<Response> {
  return post(name, JSON.stringify(args), { "Content-Type": "application/json" });
}

// The body is never a Blob or File: WebKitGTK crashes when a custom scheme is sent one.
async function post(
  name: string,
  body: string | Uint8Array<ArrayBuffer>,
  headers: Record<string, string>,
): Promise<Response> {
  const url = `ipc://localhost/${encodeURIComponent(name)}`;
  const response = await fetch(url, { method: "POST", headers, body });
  if (!response.ok) throw await response.json();
  return response;
}
