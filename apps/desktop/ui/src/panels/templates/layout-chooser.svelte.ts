import { failureText } from "@/bridge/failure";
import type { TemplateInfo, TemplatesService } from "@/bridge/templates";
import { applyPreset } from "@/latex/presets/apply";
import { emptyMeta, type DocumentMeta } from "@/latex/presets/meta";
import { type OptionValues, normaliseValues } from "@/latex/presets/options";
import { findPreset, type Preset, PRESETS, suggestedPreset } from "@/latex/presets/presets";
import { readPresetRecord } from "@/latex/presets/record";
import { starterFiles } from "@/latex/presets/starter";
import { Survey } from "@/latex/presets/survey";
import { presetWarnings, type PresetWarning } from "@/latex/presets/warnings";
import {
  archiveProjectName,
  type Category,
  classProjectFiles,
  DEFAULT_PROJECT_NAME,
  normaliseMeta,
  offersBibliography,
  PANDOC_MISSING,
  templateMeta,
  withTitle,
} from "./new-project";

/** What the dialog needs from the window to make a new project. */
export interface Creation {
  /** Where new projects go unless the user picks another folder. */
  folder: string;
  templates: TemplatesService;
  pickKitFolder: () => Promise<string | null>;
  pickPandocTemplate: () => Promise<string | null>;
  pickArchive: () => Promise<string | null>;
  pickLocation: (current: string) => Promise<string | null>;
  /** Creates a project with these files and opens it. */
  createFromFiles: (
    parent: string,
    name: string,
    files: { path: string; contents: string }[],
  ) => Promise<void>;
  openProject: (folder: string) => Promise<void>;
  /** Offers to install Pandoc; true once it is there. */
  installPandoc: () => Promise<boolean>;
}

const CLASS_LINE = /\\documentclass\s*(?:\[[^\]]*\])?\s*\{\s*([^}\s]*)\s*\}/;

function initialPreset(source: string): Preset {
  const record = readPresetRecord(source);
  if (record) return record.preset;
  const className = CLASS_LINE.exec(source)?.[1];
  return (className && suggestedPreset(className)) || PRESETS[0];
}

function defaults(preset: Preset): OptionValues {
  return normaliseValues(preset.options, {});
}

/** The choices of the layout dialog, and what they lead to. */
export class LayoutChooser {
  readonly currentPreset: Preset | null;
  name = $state(DEFAULT_PROJECT_NAME);
  location = $state("");
  bibliography = $state(true);
  busy = $state(false);
  creationError = $state<string | null>(null);
  category = $state<Category>("all");
  templates = $state.raw<TemplateInfo[]>([]);
  selectedTemplate = $state<string | null>(null);
  classOptions = $state<Record<string, string[]>>({});
  templateError = $state<string | null>(null);
  removalArmed = $state<string | null>(null);
  presetId = $state("article");
  optionValues = $state<Record<string, OptionValues>>({});
  meta = $state<DocumentMeta>(emptyMeta());
  keywordsText = $state("");

  constructor(
    readonly source: string,
    readonly bibFiles: readonly string[],
    readonly biber: boolean,
    readonly creation: Creation | null,
  ) {
    const record = readPresetRecord(source);
    this.currentPreset = record?.preset ?? null;
    const preset = initialPreset(source);
    this.presetId = preset.id;
    this.optionValues = {
      [preset.id]: normaliseValues(preset.options, record?.preset === preset ? record.options : {}),
    };
    if (creation) {
      this.location = creation.folder;
      this.meta = { ...emptyMeta(), authors: [{ name: "", affiliation: "", email: "" }] };
    } else {
      this.meta = new Survey(source).meta();
    }
    this.keywordsText = this.meta.keywords.join(", ");
  }

  get isCreating(): boolean {
    return this.creation !== null;
  }

  get preset(): Preset {
    return findPreset(this.presetId) ?? PRESETS[0];
  }

  get options(): OptionValues {
    return this.optionValues[this.presetId] ?? defaults(this.preset);
  }

  get template(): TemplateInfo | null {
    return this.templates.find((template) => template.id === this.selectedTemplate) ?? null;
  }

  get shownPresets(): readonly Preset[] {
    const { category } = this;
    return category === "all" ? PRESETS : PRESETS.filter((preset) => preset.category === category);
  }

  get showsBibliography(): boolean {
    return offersBibliography(this.template);
  }

  get canCreate(): boolean {
    if (this.busy || this.name.trim() === "" || this.location === "") return false;
    return this.category !== "templates" || this.template !== null;
  }

  get primaryLabel(): string {
    if (this.isCreating) return "Create project";
    return this.presetId === this.currentPreset?.id ? "Update layout" : `Use ${this.preset.name}`;
  }

  get warnings(): PresetWarning[] {
    if (this.category === "templates") return [];
    const bibFiles = this.isCreating ? (this.bibliography ? ["refs.bib"] : []) : this.bibFiles;
    const text = this.isCreating ? "" : this.source;
    const choice = { preset: this.preset, options: this.options, meta: this.cleanMeta(), bibFiles };
    return presetWarnings(text, choice, this.biber).filter(
      (warning) => warning.option !== "citations",
    );
  }

  setOption(id: string, value: string): void {
    this.optionValues = { ...this.optionValues, [this.presetId]: { ...this.options, [id]: value } };
  }

  selectPreset(id: string): void {
    const preset = findPreset(id);
    if (!preset) return;
    this.selectedTemplate = null;
    this.presetId = id;
    if (!this.optionValues[id])
      this.optionValues = { ...this.optionValues, [id]: defaults(preset) };
  }

  selectTemplate(id: string): void {
    this.selectedTemplate = id;
    this.removalArmed = null;
    this.templateError = null;
  }

  chooseCategory(category: Category): void {
    this.category = category;
    if (category === "templates") {
      if (!this.template) this.selectedTemplate = this.templates.at(0)?.id ?? null;
    } else {
      this.selectedTemplate = null;
      if (!this.shownPresets.some((preset) => preset.id === this.presetId)) {
        this.selectPreset(this.shownPresets[0].id);
      }
    }
  }

  toggleClassOption(option: string): void {
    const id = this.selectedTemplate;
    if (id === null) return;
    const chosen = this.classOptions[id] ?? [];
    const next = chosen.includes(option)
      ? chosen.filter((other) => other !== option)
      : [...chosen, option];
    this.classOptions = { ...this.classOptions, [id]: next };
  }

  chosenClassOptions(template: TemplateInfo): string[] {
    const chosen = this.classOptions[template.id] ?? [];
    return template.classOptions.filter((option) => chosen.includes(option));
  }

  async loadTemplates(): Promise<void> {
    if (!this.creation) return;
    try {
      this.templates = await this.creation.templates.list();
    } catch (failure) {
      this.templateError = failureText(failure);
    }
  }

  /** Answers false when the rename failed; nothing to rename is no failure. */
  async renameTemplate(name: string, description: string): Promise<boolean> {
    const template = this.template;
    if (!this.creation || !template || name.trim() === "") return true;
    if (name === template.name && description === template.description) return true;
    try {
      const renamed = await this.creation.templates.rename(template.id, name, description);
      this.templates = this.templates.map((other) => (other.id === renamed.id ? renamed : other));
      this.templateError = null;
      return true;
    } catch (failure) {
      this.templateError = failureText(failure);
      return false;
    }
  }

  /** The first press arms the button; the second removes the template. */
  async pressRemove(): Promise<void> {
    const template = this.template;
    if (!this.creation || !template) return;
    if (this.removalArmed !== template.id) {
      this.removalArmed = template.id;
      return;
    }
    this.removalArmed = null;
    try {
      await this.creation.templates.remove(template.id);
      this.selectedTemplate = null;
      await this.loadTemplates();
      this.selectedTemplate = this.templates.at(0)?.id ?? null;
    } catch (failure) {
      this.templateError = failureText(failure);
    }
  }

  async importKit(): Promise<void> {
    const folder = await this.creation?.pickKitFolder();
    if (folder) await this.imported(() => this.creation!.templates.importClass([folder]));
  }

  async importPandoc(): Promise<void> {
    const file = await this.creation?.pickPandocTemplate();
    if (file) await this.imported(() => this.creation!.templates.importPandoc(file));
  }

  async importArchive(): Promise<boolean> {
    const creation = this.creation;
    const archive = creation && !this.busy ? await creation.pickArchive() : null;
    if (!creation || !archive) return false;
    const name = archiveProjectName(this.name, archive);
    return this.run(() => creation.templates.createFromArchive(archive, this.location, name));
  }

  async changeLocation(): Promise<void> {
    const picked = await this.creation?.pickLocation(this.location);
    if (picked) this.location = picked;
  }

  /** Answers the new main-file text in apply mode; in create mode, whether a project was made. */
  async submit(): Promise<{ applied: string } | { created: boolean }> {
    const meta = this.cleanMeta();
    const creation = this.creation;
    if (!creation) {
      const choice = { preset: this.preset, options: this.options, meta, bibFiles: this.bibFiles };
      return { applied: applyPreset(this.source, choice).text };
    }
    if (!this.canCreate) return { created: false };
    const name = this.name.trim();
    const template = this.category === "templates" ? this.template : null;
    if (template) {
      const filled = withTitle(meta, name, template.kind !== "pandoc");
      const files =
        template.kind === "class"
          ? classProjectFiles(
              template,
              this.chosenClassOptions(template),
              filled,
              this.bibliography,
            )
          : [];
      const created = await this.run(() =>
        creation.templates.createProject(
          template.id,
          this.location,
          name,
          templateMeta(filled),
          files,
        ),
      );
      return { created };
    }
    const choice = {
      preset: this.preset,
      options: this.options,
      meta: withTitle(meta, name, true),
    };
    return {
      created: await this.creating(() =>
        creation.createFromFiles(this.location, name, starterFiles(choice, this.bibliography)),
      ),
    };
  }

  private cleanMeta(): DocumentMeta {
    return normaliseMeta(this.meta, this.keywordsText);
  }

  private async imported(importing: () => Promise<TemplateInfo>): Promise<void> {
    try {
      const template = await importing();
      await this.loadTemplates();
      this.category = "templates";
      this.selectTemplate(template.id);
    } catch (failure) {
      this.templateError = failureText(failure);
      this.chooseCategory("templates");
    }
  }

  /** Makes a project in the core and opens it; a missing Pandoc is installed and the call repeated. */
  private async run(make: () => Promise<string>): Promise<boolean> {
    return this.creating(async () => {
      let folder: string;
      try {
        folder = await make();
      } catch (failure) {
        if (!failureText(failure).startsWith(PANDOC_MISSING)) throw failure;
        this.busy = false;
        if (!(await this.creation!.installPandoc())) throw new Declined();
        this.busy = true;
        folder = await make();
      }
      await this.creation!.openProject(folder);
    });
  }

  private async creating(work: () => Promise<void>): Promise<boolean> {
    this.busy = true;
    this.creationError = null;
    try {
      await work();
      return true;
    } catch (failure) {
      if (!(failure instanceof Declined)) this.creationError = failureText(failure);
      return false;
    } finally {
      this.busy = false;
    }
  }
}

/** The user closed the Pandoc download without installing: the dialog stays as it was. */
class Declined extends Error {}
