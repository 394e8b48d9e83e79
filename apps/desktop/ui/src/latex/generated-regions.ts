// The stretches of a document that a layout preset writes, between marker comments.

import { fnv1aHex } from "./scan/hash";
import { lineEnd } from "./scan/lines";
import type { Range } from "./scan/ranges";

export const REGION_KINDS = ["PREAMBLE", "TITLE", "BIBLIOGRAPHY"] as const;
export type RegionKind = (typeof REGION_KINDS)[number];

/** From the start of the opening marker to the end of the closing one, without its line break. */
export interface MarkedBlock extends Range {
  kind: RegionKind;
  /** The lines between the markers, with their last line break. */
  body: Range;
  /** Whether the body no longer has the fingerprint that was written with it. */
  edited: boolean;
}

export interface PresetLine extends Range {
  /** The line's JSON object; null when it is damaged. */
  record: ({ id: string } & Record<string, unknown>) | null;
}

/** A marked block as the editor treats it: the preamble's takes in the preset line above it. */
export interface GeneratedRegion extends MarkedBlock {
  presetId: string | null;
}

const PRESET_LEAD = "%% Orvu preset ";

/** The first line from `from` on that starts with `lead` and whose rest `accepts`. */
function findLine(text: string, lead: string, accepts: RegExp, from = 0) {
  for (let at = text.indexOf(lead, from); at >= 0; at = text.indexOf(lead, at + 1)) {
    if (at > 0 && text[at - 1] !== "\n") continue;
    const to = lineEnd(text, at);
    const rest = text.slice(at + lead.length, to);
    if (accepts.test(rest)) return { from: at, to, rest: rest.trim() };
  }
  return null;
}

const withUnixLineEnds = (text: string) => text.replaceAll("\r\n", "\n");

function storedBody(body: string): string {
  const text = withUnixLineEnds(body);
  let end = text.length;
  while (text[end - 1] === "\n") end--;
  return `${text.slice(0, end)}\n`;
}

/** The first closed block of `kind`. One without a fingerprint counts as edited. */
export function findMarkedBlock(text: string, kind: RegionKind): MarkedBlock | null {
  const begin = findLine(text, `%% BEGIN ORVU ${kind}`, /^(?:\s|$)/);
  const end = begin && findLine(text, `%% END ORVU ${kind}`, /^(?:\s|$)/, begin.to);
  if (!end) return null;
  const body = { from: begin.to + 1, to: end.from };
  const edited = begin.rest !== fnv1aHex(storedBody(text.slice(body.from, body.to)));
  return { kind, from: begin.from, to: end.to, body, edited };
}

/** The block's lines, the last one with its line break. */
export function writeMarkedBlock(kind: RegionKind, body: string): string {
  const stored = storedBody(body);
  return `%% BEGIN ORVU ${kind} ${fnv1aHex(stored)}\n${stored}%% END ORVU ${kind}\n`;
}

export function isMarkerLine(line: string): boolean {
  return /^\s*%% (?:BEGIN|END) ORVU/.test(line);
}

function parseRecord(json: string): PresetLine["record"] {
  try {
    const record = JSON.parse(json) as PresetLine["record"];
    return typeof record?.id === "string" ? record : null;
  } catch {
    // A line that was broken by hand names no preset.
    return null;
  }
}

export function findPresetLine(text: string): PresetLine | null {
  const line = findLine(text, PRESET_LEAD, /^\s*\{/);
  return line && { from: line.from, to: line.to, record: parseRecord(line.rest) };
}

export function writePresetLine(record: { id: string }): string {
  return `${PRESET_LEAD}${JSON.stringify(record)}\n`;
}

/** The first region of each kind, in document order. */
export function readGeneratedRegions(text: string): GeneratedRegion[] {
  const blocks = REGION_KINDS.flatMap((kind) => findMarkedBlock(text, kind) ?? []);
  const line = blocks.length > 0 ? findPresetLine(text) : null;
  const presetId = line?.record?.id ?? null;
  return blocks
    .map((block) => {
      const headed = line?.record && block.kind === "PREAMBLE" && line.to + 1 === block.from;
      return { ...block, from: headed ? line.from : block.from, presetId };
    })
    .sort((a, b) => a.from - b.from);
}
