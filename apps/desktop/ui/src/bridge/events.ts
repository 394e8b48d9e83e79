import { call } from "./call";

export type Unlisten = () => void;
export type WindowLabel = "main" | "research";

/** What the shell dispatches on `window`, as the detail of an "orvu:event". */
interface Delivery {
  event: string;
  payload: unknown;
}

const DELIVERY = "orvu:event";

/**
 * Calls `handler` for every `event` sent to all windows or to this one, in the order sent.
 * The listener is in place when this returns, and hears nothing once released.
 */
export function listen<Payload = null>(
  event: string,
  handler: (payload: Payload) => void,
): Unlisten {
  const receive = (delivered: Event) => {
    const { detail } = delivered as CustomEvent<Delivery>;
    if (detail.event === event) handler(detail.payload as Payload);
  };
  window.addEventListener(DELIVERY, receive);
  return () => window.removeEventListener(DELIVERY, receive);
}

/** Listens for as long as `work` runs, however it ends: the way to follow a command's progress. */
export async function listenDuring<Payload, Result>(
  event: string,
  handler: (payload: Payload) => void,
  work: () => Promise<Result>,
): Promise<Result> {
  const unlisten = listen(event, handler);
  try {
    return await work();
  } finally {
    unlisten();
  }
}

/**
 * Listens for a request that the shell carries out by itself unless a page has taken it over,
 * so that a page that never started, or has crashed, cannot keep the program open.
 */
export function takeOver(event: string, handler: () => void): Unlisten {
  const unlisten = listen(event, handler);
  void call("plugin:event|listen", { event });
  return () => {
    unlisten();
    void call("plugin:event|unlisten", { event });
  };
}

/** Sends an event to every window, this one included. Never rejects. */
export function emit(event: string, payload: unknown = null): Promise<void> {
  return notify("plugin:event|emit", { event, payload });
}

/** Sends an event to one window. Never rejects. */
export function emitTo(target: WindowLabel, event: string, payload: unknown = null): Promise<void> {
  return notify("plugin:event|emit_to", { target, event, payload });
}

async function notify(command: string, args: object): Promise<void> {
  try {
    await call(command, args);
  } catch (failure) {
    // The sender's own work is done by now; a lost notification must not report it as failed.
    console.warn("An event was not sent:", failure);
  }
}
