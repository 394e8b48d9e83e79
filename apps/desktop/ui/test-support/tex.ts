import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

/** The time to give a test that compiles, also on a machine busy with more than its cores. */
export const TEX_TIMEOUT = 300_000;

export interface TexBuild {
  /** Whether TeX ended without an error. */
  ok: boolean;
  /** The log's error lines, so that `expect(build.errors).toEqual([])` says what went wrong. */
  errors: string[];
  log: string;
  aux: string;
  /** The text of the PDF, with every run of white space as one blank. */
  text: string;
  /** The generated `.aux`, `.toc`, `.lof`, `.lot`, `.lol` and `.bbl` files, by relative path. */
  outputs: Record<string, string>;
  /** The compressed SyncTeX file of a document that sets `\synctex=1`. */
  syncTex: Uint8Array<ArrayBuffer> | null;
  /** Where TeX ran. The folder is gone, but the log and the SyncTeX file name it. */
  folder: string;
}

export interface TexOptions {
  engine?: "pdflatex" | "xelatex" | "lualatex";
  /** Run latexmk, so that references and citations resolve. Otherwise the engine runs once. */
  resolve?: boolean;
  /** Errors as "file:line: message", as the core has TeX write them. */
  fileLineErrors?: boolean;
}

async function succeeds(program: string, args: string[], cwd: string): Promise<boolean> {
  try {
    await run(program, args, { cwd, timeout: TEX_TIMEOUT });
    return true;
  } catch (error) {
    // A numeric code is the program's own verdict; anything else means that it could not run.
    if (typeof (error as { code?: unknown }).code === "number") return false;
    throw error;
  }
}

async function collect(folder: string, ok: boolean): Promise<TexBuild> {
  const paths = await readdir(folder, { recursive: true });
  const outputs: Record<string, string> = {};
  for (const path of paths.filter((name) => /\.(aux|toc|lo[ftl]|bbl)$/.test(name))) {
    outputs[path] = await readFile(join(folder, path), "utf8");
  }
  const log = await readFile(join(folder, "main.log"), "utf8");
  const printed =
    ok && paths.includes("main.pdf")
      ? await run("pdftotext", ["main.pdf", "-"], { cwd: folder })
      : null;
  const text = printed?.stdout.replace(/\s+/g, " ").trim().normalize("NFC") ?? "";
  const errors = log.match(/^! .*/gm) ?? (ok ? [] : ["The build failed."]);
  const syncTex = paths.includes("main.synctex.gz")
    ? await readFile(join(folder, "main.synctex.gz"))
    : null;
  return { ok, errors, log, aux: outputs["main.aux"] ?? "", text, outputs, syncTex, folder };
}

/** Compiles a document, or the `main.tex` of a set of files, with real TeX in a temporary folder. */
export async function compileTex(
  source: string | Record<string, string | Uint8Array>,
  { engine = "pdflatex", resolve = false, fileLineErrors = false }: TexOptions = {},
): Promise<TexBuild> {
  const files = typeof source === "string" ? { "main.tex": source } : source;
  const folder = await mkdtemp(join(tmpdir(), "orvu-tex-"));
  try {
    for (const [path, content] of Object.entries(files)) {
      await mkdir(dirname(join(folder, path)), { recursive: true });
      await writeFile(join(folder, path), content);
    }
    const args = ["-interaction=batchmode", "-halt-on-error", "main.tex"];
    if (fileLineErrors) args.unshift("-file-line-error");
    const ok = resolve
      ? await succeeds(
          "latexmk",
          ["-norc", engine === "pdflatex" ? "-pdf" : `-${engine}`, ...args],
          folder,
        )
      : await succeeds(engine, args, folder);
    return await collect(folder, ok);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
