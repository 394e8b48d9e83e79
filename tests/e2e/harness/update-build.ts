import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { REPOSITORY } from "./paths";

const run = promisify(execFile);

/** A build that may update itself from a server on the loopback host, signed by a test key. */
export interface UpdateBuild {
  executable: string;
  version: string;
  /** The port of the update server that the build was given. */
  port: number;
  secretKey: string;
}

export const UPDATE_BUILD = process.env.ORVU_UPDATE_BUILD_DIR ?? join(REPOSITORY, "build-updates");

/** A port that nothing on this machine listens on by default, fixed for the life of the build. */
const PORT = 47_891;

/**
 * Configures and builds build-updates/orvu. The key pair is made once and kept in the build's
 * folder, so that a second run builds nothing again; no private key ever leaves it.
 */
export async function makeUpdateBuild(): Promise<UpdateBuild> {
  const keys = join(UPDATE_BUILD, "test-key");
  const publicKey = join(keys, "key.pub");
  const secretKey = join(keys, "key.secret");
  if (!existsSync(secretKey)) {
    mkdirSync(keys, { recursive: true });
    await run("minisign", ["-G", "-W", "-p", publicKey, "-s", secretKey]);
  }
  const key = readFileSync(publicKey).toString("base64");
  const endpoint = `http://127.0.0.1:${PORT}/updates/latest.json`;
  await run(
    "cmake",
    [
      "--preset",
      "default",
      "-B",
      UPDATE_BUILD,
      `-DORVU_UPDATE_PUBLIC_KEY=${key}`,
      `-DORVU_UPDATE_ENDPOINT=${endpoint}`,
    ],
    { cwd: REPOSITORY },
  );
  await run("cmake", ["--build", UPDATE_BUILD, "-j3", "--target", "orvu"], {
    cwd: REPOSITORY,
    maxBuffer: 64 << 20,
  });
  const cmakeLists = readFileSync(join(REPOSITORY, "CMakeLists.txt"), "utf8");
  const version = /project\(Orvu VERSION (\S+)/.exec(cmakeLists)?.[1] ?? "";
  return { executable: join(UPDATE_BUILD, "orvu"), version, port: PORT, secretKey };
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
