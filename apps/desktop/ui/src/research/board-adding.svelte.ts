// A card being added: the kind chosen in Add, and the draft that lies where the card is to go.
import type { AddKind } from "./AddForm.svelte";
import type { BoardController } from "./board.svelte";
import type { CaptureController } from "./capture.svelte";
import { CARD_WIDTH } from "./geometry";
import type { GraphController } from "./graph.svelte";
import { webAddress } from "./web-address";

/** How far above the spot of its node a draft drawn in the graph starts. */
const DRAFT_TOP = 26;

export interface AddingHost {
  board: BoardController;
  graph: GraphController;
  capture: CaptureController;
  graphShown(): boolean;
}

export class BoardAdding {
  /** The kind being written, or none. */
  kind = $state<AddKind | null>(null);
  /** Where its draft lies on the board, in world points; none while it is written apart. */
  draft = $state.raw<{ x: number; y: number } | null>(null);
  readonly #host: AddingHost;

  constructor(host: AddingHost) {
    this.#host = host;
  }

  /** An entry of the Add menu: a file is picked at once, a note, quote or link is written. */
  choose(id: string): void {
    const { board, graph, capture } = this.#host;
    if (id === "file") {
      void capture.pickFiles();
      return;
    }
    const kind = id as AddKind;
    this.kind = kind;
    if (!this.#host.graphShown()) {
      this.draft = board.draftSpot(kind);
    } else {
      // In the graph the draft is centred on where its node is to go.
      const spot = graph.spot();
      this.draft = { x: spot.x - CARD_WIDTH / 2, y: spot.y - DRAFT_TOP };
    }
  }

  cancel(): void {
    this.kind = null;
    this.draft = null;
  }

  /** Makes the card written; its draft's place stays taken until it is made. */
  save(text: string, source: string): Promise<unknown> | undefined {
    const { board, graph, capture } = this.#host;
    const kind = this.kind;
    if (!kind) return;
    const draft = this.draft;
    let made!: () => void;
    const making = new Promise<void>((resolve) => (made = resolve));
    if (draft && !this.#host.graphShown()) board.keepDraftSpot(draft, kind, making);
    else if (draft) graph.chooseSpot({ x: draft.x + CARD_WIDTH / 2, y: draft.y + DRAFT_TOP });
    this.cancel();
    const added =
      kind === "note"
        ? board.addNote(text)
        : kind === "quote"
          ? board.addQuote(text, source)
          : capture.keep([{ type: "link", url: webAddress(text.trim())! }]);
    void added.then(made, made);
    return added;
  }
}
