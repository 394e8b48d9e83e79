/** The TeX distribution's package list, asked for once a page. */
import { toolchainService } from "@/bridge/toolchain";
import { catalogueOf, type Catalogue } from "./suggestions";

// One list serves every preamble editor of the page; a failure is forgotten, so that the next
// editor asks again.
let asked: Promise<Catalogue> | null = null;

function loadCatalogue(): Promise<Catalogue> {
  asked ??= toolchainService
    .packageCatalog()
    .then(catalogueOf)
    .catch((failure: unknown) => {
      asked = null;
      throw failure;
    });
  return asked;
}

/** The catalogue as an editor sees it while it loads. */
export class CatalogueState {
  catalogue = $state.raw<Catalogue | null>(null);
  status = $state<"loading" | "ready" | "failed">("loading");

  load(): void {
    if (this.status === "ready") return;
    this.status = "loading";
    loadCatalogue().then(
      (catalogue) => {
        this.catalogue = catalogue;
        this.status = "ready";
      },
      () => (this.status = "failed"),
    );
  }

  get message(): string | null {
    if (this.status === "loading") return "Loading packages...";
    if (this.status === "failed")
      return "The package list couldn't be loaded. Type a package name.";
    return null;
  }
}
