import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { REPOSITORY } from "./paths";

const run = promisify(execFile);

/** The self-updating archive that scripts/package made, with a test key and a loopback server. */
export interface UpdatePackage {
  /** Where the key pair and what scripts/package made lie; the caller removes it. */
  folder: string;
  /** The .tar.gz that a user unpacks. */
  archive: string;
  /** The update file beside it: the program that the archive holds. */
  updateFile: string;
  /** The text of the update file's signature, as scripts/package made it. */
  updateSignature: string;
  version: string;
  /** The port of the update server that the package's program was given. */
  port: number;
  secretKey: string;
}

/** A port that nothing on this machine listens on by default. */
const PORT = 47_891;

/**
 * Makes a key pair outside the repository and has scripts/package build the archive with its
 * public key, signed with its secret key. The key is new each run and only the build knows it.
 */
export async function makeUpdatePackage(): Promise<UpdatePackage> {
  const folder = mkdtempSync(join(tmpdir(), "orvu-update-package-"));
  const publicKey = join(folder, "key.pub");
  const secretKey = join(folder, "key.secret");
  await run("minisign", ["-G", "-W", "-p", publicKey, "-s", secretKey]);
  const out = join(folder, "out");
  const address = `http://127.0.0.1:${PORT}`;
  await run(
    join(REPOSITORY, "scripts/package"),
    ["--only", "archive", "--out", out, "--update-key", publicKey]
      .concat(["--update-endpoint", `${address}/updates/latest.json`])
      .concat(["--files-url", `${address}/files`, "--sign", secretKey]),
    { cwd: REPOSITORY, maxBuffer: 64 << 20 },
  );
  const manifest = JSON.parse(readFileSync(join(out, "latest.json"), "utf8")) as {
    version: string;
    platforms: Record<string, { url: string; signature: string }>;
  };
  const [platform, entry] = Object.entries(manifest.platforms)[0];
  const archive = readdirSync(out).find((name) => name.endsWith(".tar.gz"));
  if (!archive) throw new Error(`scripts/package made no archive in ${out}`);
  return {
    folder,
    archive: join(out, archive),
    updateFile: join(out, `orvu-${manifest.version}-${platform}`),
    updateSignature: entry.signature,
    version: manifest.version,
    port: PORT,
    secretKey,
  };
}

/** Unpacks the archive into `folder`, as a user would, and answers the program's path. */
export async function unpack(archive: string, folder: string): Promise<string> {
  mkdirSync(folder, { recursive: true });
  await run("tar", ["-xzf", archive, "-C", folder]);
  const [top] = readdirSync(folder);
  return join(folder, top, "orvu");
}

/**
 * A copy of `executable` that reports a higher version: the one place that holds the version
 * text is overwritten with nines, which keeps every offset. Fails unless there is exactly one.
 */
export function withHigherVersion(executable: string, version: string, target: string): string {
  const bytes = readFileSync(executable);
  const needle = Buffer.from(`\0${version}\0`);
  const at = bytes.indexOf(needle);
  if (at < 0 || bytes.indexOf(needle, at + 1) >= 0)
    throw new Error(`${executable} does not hold its version ${version} exactly once`);
  const higher = version.replace(/\d/g, "9");
  bytes.write(higher, at + 1, "latin1");
  writeFileSync(target, bytes, { mode: 0o755 });
  return higher;
}
