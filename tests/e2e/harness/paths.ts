import { join } from "node:path";

export const REPOSITORY = join(import.meta.dirname, "../../..");
export const BUILD = process.env.ORVU_BUILD_DIR ?? join(REPOSITORY, "build");
export const EXECUTABLE = join(BUILD, "orvu");
export const SCREENSHOTS = join(BUILD, "screenshots");
