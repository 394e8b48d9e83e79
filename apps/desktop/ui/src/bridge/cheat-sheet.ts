import { call } from "./call";

export interface ModelStatus {
  available: boolean;
  /** A short code for why there is no model. */
  reason: string;
}

export interface Candidate {
  id: string;
  title: string;
  summary: string;
}

export interface Answer {
  /** The candidates that answer the question, best first. */
  entryIds: string[];
  note: string;
  error?: string;
}

export const cheatSheetService = {
  modelStatus: () => call<ModelStatus>("cheatsheet_model_status"),
  prewarm: () => call("cheatsheet_model_prewarm"),
  ask: (question: string, candidates: Candidate[]) =>
    call<Answer>("cheatsheet_ask", { question, candidates }),
  cancel: () => call("cheatsheet_model_cancel"),
};

export type CheatSheetService = typeof cheatSheetService;
