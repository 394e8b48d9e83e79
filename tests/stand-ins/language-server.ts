/**
 * A small language server in place of texlab, which isn't packaged here. It keeps the texts that it
 * is sent, completes `\ref{` with their labels and finds where a referenced label is defined.
 * `start()` puts it on the PATH as "texlab"; run directly, it serves its standard input.
 */
import {
  appendFileSync,
  chmodSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

type Message = { id?: number; method?: string; params?: Record<string, never> };

const texts = new Map<string, string>();

function send(message: object): void {
  const body = Buffer.from(JSON.stringify({ jsonrpc: "2.0", ...message }));
  process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
  process.stdout.write(body);
}

function labels(): { uri: string; name: string; line: number }[] {
  return [...texts].flatMap(([uri, text]) =>
    text.split("\n").flatMap((line, index) =>
      [...line.matchAll(/\\label\{([^}]*)\}/g)].map((match) => ({
        uri,
        name: match[1],
        line: index,
      })),
    ),
  );
}

function referenceAt(uri: string, line: number, character: number): string | null {
  const text = texts.get(uri)?.split("\n")[line] ?? "";
  for (const match of text.matchAll(/\\ref\{([^}]*)\}/g)) {
    if (character >= match.index && character <= match.index + match[0].length) return match[1];
  }
  return null;
}

function handle({ id, method, params }: Message): void {
  // What it was asked, a method a line after the number of this run, for the tests to wait on.
  if (process.env.RECEIVED_LOG) {
    appendFileSync(process.env.RECEIVED_LOG, `${process.env.SERVER_RUN} ${method}\n`);
  }
  const document = params?.textDocument as { uri: string; text?: string } | undefined;
  const position = params?.position as { line: number; character: number } | undefined;
  if (method === "initialize") send({ id, result: { capabilities: {} } });
  else if (method === "textDocument/didOpen") texts.set(document!.uri, document!.text!);
  else if (method === "textDocument/didChange") {
    const [{ text }] = params!.contentChanges as { text: string }[];
    texts.set(document!.uri, text);
  } else if (method === "textDocument/completion") {
    const line = texts.get(document!.uri)?.split("\n")[position!.line] ?? "";
    const inReference = /\\ref\{[^}]*$/.test(line.slice(0, position!.character));
    send({ id, result: inReference ? labels().map(({ name }) => ({ label: name })) : [] });
  } else if (method === "textDocument/definition") {
    const name = referenceAt(document!.uri, position!.line, position!.character);
    const target = labels().find((label) => label.name === name);
    const range = target && {
      start: { line: target.line, character: 0 },
      end: { line: target.line, character: 0 },
    };
    send({
      id,
      result: target
        ? [{ targetUri: target.uri, targetSelectionRange: range, targetRange: range }]
        : null,
    });
  } else if (method === "shutdown") send({ id, result: null });
  else if (method === "exit") process.exit(0);
  else if (id !== undefined) send({ id, result: null });
}

function serve(): void {
  let pending = Buffer.alloc(0);
  process.stdin.on("data", (chunk: Buffer) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const end = pending.indexOf("\r\n\r\n");
      const length = Number(
        /Content-Length: (\d+)/i.exec(pending.subarray(0, end).toString())?.[1],
      );
      if (end === -1 || pending.length < end + 4 + length) return;
      handle(JSON.parse(pending.subarray(end + 4, end + 4 + length).toString()) as Message);
      pending = pending.subarray(end + 4 + length);
    }
  });
}

/** A folder with a "texlab" that runs this server, to put in front of the PATH. */
export function start() {
  const folder = mkdtempSync(join(tmpdir(), "language-server-"));
  const program = join(folder, "texlab");
  const tsx = fileURLToPath(new URL("../../node_modules/.bin/tsx", import.meta.url));
  const log = join(folder, "received");
  const launches = join(folder, "launches");
  // Each run counts itself when it is launched: a run that is stopped before it reads a message
  // still counts, and what a stopping run logs late is told apart from the next run's.
  writeFileSync(
    program,
    [
      "#!/bin/sh",
      `echo >> "${launches}"`,
      `SERVER_RUN=$(($(wc -l < "${launches}"))) exec "${tsx}" "${fileURLToPath(import.meta.url)}"`,
      "",
    ].join("\n"),
  );
  chmodSync(program, 0o755);
  writeFileSync(log, "");
  writeFileSync(launches, "");
  return {
    environment: { PATH: `${folder}:${process.env.PATH}`, RECEIVED_LOG: log },
    /**
     * Whether the `started`th server launched from this folder has been told the open files, which
     * the page does once it has that server's answer. (The answer may come before a test listens.)
     */
    knowsFiles(started: number): boolean {
      return readFileSync(log, "utf8").split("\n").includes(`${started} textDocument/didOpen`);
    },
    close: () => rmSync(folder, { recursive: true, force: true }),
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) serve();
