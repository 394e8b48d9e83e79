/// <reference lib="webworker" />
// The dictionary lives here, so that checking never holds up typing.
import gbAff from "@dictionary-en-gb/index.aff?url";
import gbDic from "@dictionary-en-gb/index.dic?url";
import usAff from "@dictionary-en/index.aff?url";
import usDic from "@dictionary-en/index.dic?url";
import type { SpellLanguage } from "@/latex/spelling/language";
import { SpellChecker } from "./checker";
import type { FromSpeller, ToSpeller } from "./messages";

const FILES: Record<SpellLanguage, [string, string]> = {
  "en-US": [usAff, usDic],
  "en-GB": [gbAff, gbDic],
};

const scope = self as unknown as DedicatedWorkerGlobalScope;
let checker: Promise<SpellChecker> | null = null;

function answer(message: FromSpeller): void {
  scope.postMessage(message);
}

async function load(language: SpellLanguage, personal: string[]): Promise<SpellChecker> {
  const [aff, dic] = await Promise.all(
    FILES[language].map(async (url) => {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${url}: ${response.status}`);
      return response.text();
    }),
  );
  return new SpellChecker(aff, dic, personal);
}

scope.onmessage = async ({ data }: MessageEvent<ToSpeller>) => {
  if (data.type === "init") {
    checker = load(data.language, data.personal);
    checker.then(
      () => answer({ type: "ready" }),
      (failure: unknown) => answer({ type: "failed", message: String(failure) }),
    );
    return;
  }
  // A question before `init` has no dictionary to ask.
  if (!checker) return;
  const ready = await checker;
  if (data.type === "check")
    answer({ type: "result", id: data.id, words: ready.misspelled(data.words) });
  else if (data.type === "suggest")
    answer({ type: "result", id: data.id, words: ready.suggest(data.word) });
  else ready.add(data.word);
};
