const FNV_OFFSET = 0x811c9dc5;
const FNV_PRIME = 0x01000193;

function fnvOver(hash: number, text: string): number {
  for (let index = 0; index < text.length; index++) {
    hash = Math.imul(hash ^ text.charCodeAt(index), FNV_PRIME);
  }
  return hash;
}

/** The 32-bit FNV-1a hash of the text's UTF-16 code units, unsigned. */
export function fnv1a(text: string): number {
  return fnvOver(FNV_OFFSET, text) >>> 0;
}

/** `fnv1a` as eight lower-case hexadecimal digits. */
export function fnv1aHex(text: string): string {
  return fnv1a(text).toString(16).padStart(8, "0");
}

const hex32 = (hash: number) => (hash >>> 0).toString(16).padStart(8, "0");

/**
 * A 64-bit digest of a long text given in pieces, so that the whole never has to be held at once:
 * FNV-1a beside a second hash that mixes each code unit differently. Pieces are joined as they
 * come, so "ab" then "c" digests like "a" then "bc".
 */
export class TextDigest {
  #fnv = FNV_OFFSET;
  #mixed = 0x9e3779b9;

  add(piece: string): void {
    this.#fnv = fnvOver(this.#fnv, piece);
    let mixed = this.#mixed;
    for (let index = 0; index < piece.length; index++) {
      mixed = Math.imul(mixed ^ piece.charCodeAt(index), 0x5bd1e995);
      mixed ^= mixed >>> 15;
    }
    this.#mixed = mixed;
  }

  /** Sixteen lower-case hexadecimal digits. */
  hex(): string {
    return hex32(this.#fnv) + hex32(this.#mixed);
  }
}
