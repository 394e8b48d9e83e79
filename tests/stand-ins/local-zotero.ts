import { EventEmitter, once } from "node:events";
import { Origin, type ReceivedRequest } from "./kit/origin";
import { jsonReply, type Reply } from "./kit/reply";

/** The Zotero desktop program with Better BibTeX: its probe, citation picker and export. */
export async function start() {
  const records = new Map<string, string>();
  const openPickers: ((reply: Reply) => void)[] = [];
  const events = new EventEmitter();
  let forced: Reply | null = null;

  function holdPicker(): Promise<Reply> {
    return new Promise((answer) => {
      openPickers.push(answer);
      events.emit("picker");
    });
  }

  function exportRecords({ body }: ReceivedRequest): Reply {
    const { id, method, params } = JSON.parse(body.toString());
    if (method !== "item.export") {
      return jsonReply({ jsonrpc: "2.0", id, error: { message: `Method not found: ${method}` } });
    }
    const found = (params[0] as string[]).flatMap((key) => records.get(key) ?? []);
    return jsonReply({ jsonrpc: "2.0", id, result: found.join("\n\n") });
  }

  async function waitForPickers(count = 1): Promise<void> {
    while (openPickers.length < count) await once(events, "picker");
  }

  const origin = await Origin.start((request) => {
    if (forced) return forced;
    switch (`${request.method} ${request.target}`) {
      case "GET /better-bibtex/cayw?probe=true":
        return { body: "ready" };
      case "GET /better-bibtex/cayw?format=latex&command=cite":
        return holdPicker();
      case "POST /better-bibtex/json-rpc":
        return exportRecords(request);
      default:
        return { status: 404 };
    }
  });

  return {
    environment: { ORVU_ZOTERO_LOCAL_PORT: String(origin.port) },
    addRecord(key: string, bibtex: string): void {
      records.set(key, bibtex);
    },
    /** Waits until `count` picker requests are unanswered, abandoned ones included. */
    waitForPickers,
    /** Waits for the picker and chooses `keys` in it; no keys is the picker's Cancel. */
    async pick(keys: string[]): Promise<void> {
      await waitForPickers();
      const body = keys.length > 0 ? `\\cite{${keys.join(",")}}` : "";
      for (const answer of openPickers.splice(0)) answer({ body });
    },
    /** Every request gets `reply` from now on (404: no Better BibTeX); null ends that. */
    force(reply: Reply | null): void {
      forced = reply;
    },
    requests: () => origin.log(),
    /** Zotero quits; `launch` brings it back on the same port. */
    close: () => origin.close(),
    launch: () => origin.listen(),
  };
}
