/**
 * What the writer waits for: the time from a key's own event to the frame that shows what it did.
 * The keys are real ones, sent through the driver as a keyboard would send them, so that the span
 * holds the web view's editing, the editor's reading of the change, layout, painting and whatever
 * else the page's thread does meanwhile, such as taking in a build that has just arrived.
 */
import { setTimeout as pause } from "node:timers/promises";
import type { Orvu } from "../../tests/e2e/harness/orvu";
import { waitFor } from "../../tests/e2e/harness/wait";
import { median, percentile } from "./figure";

/** The pace of a quick typist, who leaves the page no time to catch up between keys. */
const KEY_GAP_MS = 120;
/**
 * What the driver adds to each key beyond the pause between keys, as last seen: the pause is
 * shortened by it, so that the keys come `KEY_GAP_MS` apart however busy the machine is.
 */
let driverMs = 0;
/** Keys before the clock counts, while the engine compiles the handlers of the first ones. */
const WARM_UP_KEYS = 3;
/** How long one sample of keys may take, beyond its own gaps. */
const SAMPLE_LIMIT_MS = 60_000;

export interface KeyTimes {
  p50: number;
  p95: number;
  /** The slowest key, for a look at what a single frame can cost. */
  slowest: number;
  /** The median time from one key's event to the next one's. */
  gap: number;
  samples: number[];
}

export function summary(samples: number[], starts: number[] = []): KeyTimes {
  const gaps = starts.slice(1).map((start, index) => start - starts[index]);
  return {
    p50: median(samples),
    p95: percentile(samples, 0.95),
    slowest: Math.max(...samples),
    gap: gaps.length > 0 ? median(gaps) : NaN,
    samples,
  };
}

/**
 * What a frame must show for an event to count as shown: elements that match each of `present`
 * and none of `absent`, and no longer the first element that matched `replaced` at the event.
 */
export interface Shown {
  present?: string[];
  absent?: string[];
  replaced?: string;
}

/** Runs in the page: whether it shows `shown`, with `replaced` as found at the event. */
function isShown({ present = [], absent = [] }: Shown, replaced: Element[] = []): boolean {
  const has = (selector: string) => document.querySelector(selector) !== null;
  const gone = replaced.every((element) => !element.isConnected);
  return gone && present.every(has) && !absent.some(has);
}

/**
 * Runs in the page: from every key event on, and from every click, the time to a zero timeout
 * queued from the next animation frame, that is once the frame that the event led to has been
 * drawn. The event's own time stamp starts the clock, so that a key that waited in the queue for a
 * busy thread counts its wait too. With `keyShows` or `clickShows`, an event counts only from the
 * first frame that shows that, and each frame before waits for the next.
 */
function listen(keyShows: Shown, clickShows: Shown, shows: typeof isShown): void {
  interface Frames {
    keys: number[];
    clicks: number[];
    starts: number[];
    listening: boolean;
    /** Takes this listening's handlers off the window again. */
    ending: AbortController;
  }
  const GIVE_UP_MS = 30_000;
  const page = window as unknown as { keyFrames?: Frames };
  const frames: Frames = {
    keys: [],
    clicks: [],
    starts: [],
    listening: true,
    ending: new AbortController(),
  };
  if (page.keyFrames) {
    page.keyFrames.listening = false;
    page.keyFrames.ending.abort();
  }
  page.keyFrames = frames;
  const { signal } = frames.ending;
  const untilShown = (start: number, into: number[], shown: Shown, replaced: Element[]) => {
    requestAnimationFrame(() => {
      if (performance.now() - start > GIVE_UP_MS) return into.push(NaN);
      if (!shows(shown, replaced)) return untilShown(start, into, shown, replaced);
      setTimeout(() => into.push(performance.now() - start), 0);
    });
  };
  const follow = (event: Event, into: number[], shown: Shown) => {
    if (!frames.listening) return;
    const first = shown.replaced ? document.querySelector(shown.replaced) : null;
    const replaced = first ? [first] : [];
    untilShown(event.timeStamp, into, shown, replaced);
  };
  window.addEventListener(
    "keydown",
    (event) => {
      if (frames.listening) frames.starts.push(event.timeStamp);
      follow(event, frames.keys, keyShows);
    },
    { capture: true, signal },
  );
  window.addEventListener("click", (event) => follow(event, frames.clicks, clickShows), {
    capture: true,
    signal,
  });
}

/** Runs in the page: `listen` with `isShown`, which the driver can only send as an argument. */
const LISTEN = `return (${listen.toString()})(arguments[0], arguments[1], ${isShown.toString()})`;

function startListening(orvu: Orvu, keyShows: Shown, clickShows: Shown): Promise<unknown> {
  return orvu.browser.execute(LISTEN, keyShows, clickShows);
}

/** Runs in the page: takes the handlers of `listen` off the window, keeping what they recorded. */
function stopListening(): void {
  const page = window as unknown as { keyFrames?: { listening: boolean; ending: AbortController } };
  if (!page.keyFrames) return;
  page.keyFrames.listening = false;
  page.keyFrames.ending.abort();
}

/** Listens as `listen` does while `timing` runs, and no longer. */
async function listening<Result>(
  orvu: Orvu,
  keyShows: Shown,
  clickShows: Shown,
  timing: () => Promise<Result>,
): Promise<Result> {
  await startListening(orvu, keyShows, clickShows);
  try {
    return await timing();
  } finally {
    await orvu.browser.execute(stopListening);
  }
}

/** Whether the page shows `shown` now. */
export function shows(orvu: Orvu, shown: Shown): Promise<boolean> {
  return orvu.browser.execute(`return (${isShown.toString()})(arguments[0])`, shown);
}

function takeFrames(): { keys: number[]; clicks: number[] } {
  const page = window as unknown as { keyFrames?: { keys: number[]; clicks: number[] } };
  const frames = page.keyFrames ?? { keys: [], clicks: [] };
  const taken = { keys: [...frames.keys], clicks: [...frames.clicks] };
  frames.keys.length = 0;
  frames.clicks.length = 0;
  return taken;
}

/** Types `text` into whatever has the focus, one key every `KEY_GAP_MS`, and times each key. */
export async function timeKeys(orvu: Orvu, text: string): Promise<KeyTimes> {
  const pause = Math.max(0, Math.round(KEY_GAP_MS - driverMs));
  const { keys, starts } = await listening(orvu, {}, {}, async () => {
    const keyboard = orvu.browser.action("key");
    for (const key of text) keyboard.down(key).up(key).pause(pause);
    await keyboard.perform();
    return await waitFor(
      `the frames of ${text.length} keys`,
      async () => {
        const taken = await orvu.browser.execute(takeFramesWhenAll, text.length);
        return taken.keys && { keys: taken.keys, starts: taken.starts };
      },
      SAMPLE_LIMIT_MS,
    );
  });
  const times = summary(keys.slice(WARM_UP_KEYS), starts.slice(WARM_UP_KEYS));
  if (Number.isFinite(times.gap)) driverMs = Math.max(0, times.gap - pause);
  return times;
}

/** Runs in the page: the frames, once there is one for each of `count` keys. */
function takeFramesWhenAll(count: number): { keys: number[] | null; starts: number[] } {
  type Frames = { keys: number[]; clicks: number[]; starts: number[] };
  const page = window as unknown as { keyFrames?: Frames };
  if ((page.keyFrames?.keys.length ?? 0) < count) return { keys: null, starts: [] };
  const frames = page.keyFrames as Frames;
  const keys = [...frames.keys];
  const starts = [...frames.starts];
  frames.keys.length = 0;
  frames.starts.length = 0;
  frames.clicks.length = 0;
  return { keys, starts };
}

/**
 * Clicks what matches `selector` with the driver's pointer and answers the time from the click's
 * event to the first frame that shows `shown`.
 */
export async function timeClick(orvu: Orvu, selector: string, shown: Shown): Promise<number> {
  return listening(orvu, {}, shown, async () => {
    await (await orvu.find(selector)).click();
    return await waitFor(
      `the frame after a click on ${selector}`,
      async () => (await orvu.browser.execute(takeFrames)).clicks[0],
      SAMPLE_LIMIT_MS,
    );
  });
}

/** Presses a chord and answers the time from its first key's event to the frame that shows `shown`. */
export async function timeKeyTill(orvu: Orvu, chord: string, shown: Shown): Promise<number> {
  const time = await listening(orvu, shown, {}, async () => {
    await orvu.press(chord);
    return await waitFor(
      `the frame after ${chord}`,
      async () => (await orvu.browser.execute(takeFrames)).keys[0],
      SAMPLE_LIMIT_MS,
    );
  });
  if (Number.isNaN(time)) throw new Error(`What ${chord} should lead to didn't show.`);
  return time;
}

/**
 * Types into a plain text field laid over Orvu's page, in the same web view and with the same
 * keys: the floor that no editor can go below. The field goes again afterwards.
 */
export async function timeFloor(orvu: Orvu, text: string): Promise<KeyTimes> {
  await orvu.browser.execute(() => {
    const field = document.createElement("textarea");
    field.id = "bench-floor";
    Object.assign(field.style, {
      position: "fixed",
      inset: "20% 25%",
      zIndex: "2147483647",
      font: "16px monospace",
    });
    document.body.append(field);
    field.focus();
  });
  try {
    return await timeKeys(orvu, text);
  } finally {
    await orvu.browser.execute(() => document.querySelector("#bench-floor")?.remove());
  }
}

/** Answers `work`'s result, or rejects once it has taken `limit` milliseconds. */
export async function bounded<Result>(
  what: string,
  limit: number,
  work: () => Promise<Result>,
): Promise<Result> {
  const timer = new AbortController();
  const late = pause(limit, null, { signal: timer.signal }).then(() => {
    throw new Error(`${what} took longer than ${limit / 1000} s.`);
  });
  try {
    return await Promise.race([work(), late]);
  } finally {
    timer.abort();
    late.catch(() => {
      // The race is over.
    });
  }
}
