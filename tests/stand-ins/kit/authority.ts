import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** A certificate authority that lives as long as the test process, and its loopback certificate. */
export interface Authority {
  /** The authority's certificate: what `SSL_CERT_FILE` must name. */
  file: string;
  server: { key: Buffer; cert: Buffer };
}

let shared: Authority | undefined;

/** The one authority of this process, so that a single `SSL_CERT_FILE` trusts every stand-in. */
export function testAuthority(): Authority {
  return (shared ??= makeAuthority());
}

/** A new authority that nobody trusts yet. */
export function makeAuthority(): Authority {
  const folder = mkdtempSync(join(tmpdir(), "orvu-authority-"));
  process.once("exit", () => rmSync(folder, { recursive: true, force: true }));

  issueCertificate(folder, "authority", []);
  issueCertificate(folder, "server", [
    ...["-CA", "authority.pem", "-CAkey", "authority.key"],
    ...["-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
    ...["-addext", "basicConstraints=critical,CA:FALSE"],
  ]);
  return {
    file: join(folder, "authority.pem"),
    server: {
      key: readFileSync(join(folder, "server.key")),
      cert: readFileSync(join(folder, "server.pem")),
    },
  };
}

function issueCertificate(folder: string, name: string, options: string[]): void {
  const request = [
    ...["req", "-x509", "-days", "2", "-subj", `/CN=Orvu test ${name}`],
    ...["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"],
    ...["-keyout", `${name}.key`, "-out", `${name}.pem`],
  ];
  execFileSync("openssl", [...request, ...options], { cwd: folder, stdio: "pipe" });
}
