export interface CodePiece {
  kind: "comment" | "command" | "bracket" | "text";
  text: string;
}

const PIECE = /(%.*)|(\\(?:[a-zA-Z@]+\*?|[^]))|([{}[\]])|[^%\\{}[\]]+|\\/g;

/** An example, cut into the pieces that are coloured alike. */
export function codePieces(code: string): CodePiece[] {
  return [...code.matchAll(PIECE)].map(([text, comment, command, bracket]) => {
    if (comment) return { kind: "comment", text };
    if (command) return { kind: "command", text };
    return { kind: bracket ? "bracket" : "text", text };
  });
}
