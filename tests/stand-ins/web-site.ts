import { makeAuthority, testAuthority } from "./kit/authority";
import { Origin, type Handler } from "./kit/origin";
import type { Reply } from "./kit/reply";

/** A site or download server that answers what the test tells it to, over HTTP and HTTPS alike. */
export async function start() {
  const replies = new Map<string, Reply>();
  const handler: Handler = ({ target }) => replies.get(target) ?? { status: 404 };
  const plain = await Origin.start(handler);
  const secure = await Origin.start(handler, testAuthority());
  const origins = [plain, secure];

  return {
    environment: { SSL_CERT_FILE: testAuthority().file },
    http: plain.url,
    https: secure.url,

    /** From now on `target`, a path with its query, is answered with `reply`. */
    serve(target: string, reply: Reply): void {
      replies.set(target, reply);
    },

    /** Offers the site under a certificate that nobody trusts as well, and gives that address. */
    async serveUntrusted(): Promise<string> {
      const untrusted = await Origin.start(handler, makeAuthority());
      origins.push(untrusted);
      return untrusted.url;
    },

    requests: () => origins.flatMap((origin) => origin.log()),

    async close(): Promise<void> {
      await Promise.all(origins.map((origin) => origin.close()));
    },
  };
}
