import { call } from "./call";
import { listen, type Unlisten } from "./events";

/** The core's relay to the language server: it frames and splits, the page speaks the protocol. */
export const languageServerService = {
  /** Replaces the running server by one for the project, and answers its generation. */
  start: (project: string) => call<number>("language_server_start", { project }),
  send: (generation: number, message: string) =>
    call<null>("language_server_send", { generation, message }),
  stop: () => call<null>("language_server_stop"),
  /** Every message of every server, with the generation of the server that sent it. */
  onMessage: (handler: (generation: number, message: string) => void): Unlisten =>
    listen<[number, string]>("language-server://message", ([generation, message]) =>
      handler(generation, message),
    ),
  /** A server's output ended: it stopped or died. */
  onExit: (handler: (generation: number) => void): Unlisten =>
    listen<number>("language-server://exit", handler),
};

export type LanguageServerService = typeof languageServerService;
