/**
 * A test for whether a move event comes from the hand. A list that scrolls under a resting pointer
 * also reports movement, which must not take away what the keys have selected.
 */
export function realMoves(): (event: MouseEvent) => boolean {
  let last = "";
  return ({ screenX, screenY }) => {
    const before = last;
    last = `${screenX},${screenY}`;
    return last !== before;
  };
}
