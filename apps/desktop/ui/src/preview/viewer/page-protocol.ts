import type { TextRun } from "../search/page-text";
import type { Size } from "./column";

/** What the page asks of the painting worker. Each asking message has an `id` of its own. */
export type PageRequest =
  | { kind: "open"; id: number; bytes: Uint8Array<ArrayBuffer> }
  | { kind: "paint"; id: number; document: number; index: number; scale: number }
  | { kind: "signature"; id: number; document: number; index: number }
  | { kind: "text"; id: number; document: number; index: number }
  | { kind: "cancel"; id: number }
  | { kind: "cleanup"; document: number; index: number }
  | { kind: "close"; document: number };

/** What each asking message is answered with. */
export interface PageAnswers {
  open: { sizes: Size[] };
  paint: ImageBitmap;
  signature: string | null;
  text: TextRun[];
}

export type PageReply = { id: number; value: unknown } | { id: number; failure: string };
