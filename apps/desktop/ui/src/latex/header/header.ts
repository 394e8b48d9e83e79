import { applyPreset } from "../presets/apply";
import { AND } from "../presets/read-authors";
import { readPresetRecord } from "../presets/record";
import { Survey } from "../presets/survey";
import {
  type Aliases,
  type Definitions,
  type Meanings,
  mergeMeanings,
  readDefinitions,
  replaceDefinitionBody,
} from "../readers/definitions";
import { Counters } from "../document/counters";
import { Expander } from "../document/expander";
import { expandMacros } from "../scan/expansion";
import { splitList } from "../scan/lists";
import { layoutChips } from "./chips";
import {
  asTex,
  dateText,
  type FieldText,
  type HeaderField,
  isToday,
  namesAsTex,
  readField,
  readNames,
  type TitleField,
} from "./field-text";
import { readPresetFields, withField } from "./preset-fields";
import { TITLE_FIELDS, TitleCommands } from "./title-commands";

/** The macro that holds a field's text, without its backslash, and where it is defined. */
export interface FieldSource {
  macro: string;
  path: string;
  line: number;
}

/** The top of the main file as the rich modes show it. */
export interface Header extends Record<TitleField, string> {
  /** Null unless a layout preset manages the document. */
  abstract: string | null;
  chips: string[];
  editable: Record<HeaderField, boolean>;
  sources?: Partial<Record<TitleField, FieldSource>>;
  hidden?: HeaderField[];
}

/** What the header needs of the open project. */
export interface HeaderProject {
  /** The file whose header this is. */
  path(): string;
  definitions(): Definitions;
  bibFiles(): readonly string[];
  openLayout(): void;
  openDefinition(source: FieldSource): void;
  /** Gives a macro that another file defines a new body. */
  editDefinition(source: FieldSource, body: string): void;
}

type Fields = Record<TitleField, FieldText> & { abstract?: FieldText };

function headerOf({ title, authors, date, abstract }: Fields, chips: string[]): Header {
  return {
    title: title.text,
    authors: authors.text,
    date: date.text,
    abstract: abstract?.text ?? null,
    chips,
    editable: {
      title: title.plain,
      authors: authors.plain,
      date: date.plain,
      abstract: abstract?.plain ?? false,
    },
  };
}

type Expand = (code: string) => string;

function commandFields(commands: TitleCommands, today: string, expand: Expand): Fields {
  const date = commands.value("date");
  return {
    title: readField(commands.value("title") ?? "", expand),
    authors: readNames(splitList(commands.value("authors") ?? "", AND), expand),
    date: readField(isToday(date) ? today : (date ?? ""), expand),
  };
}

function macroField(
  body: string,
  definitions: Definitions,
  today: string,
  expand: Expand,
): FieldText {
  const field = readField(body);
  if (field.plain) return field;
  const expanded = expandMacros(body, definitions);
  return { text: isToday(expanded) ? today : readField(expanded, expand).text, plain: false };
}

/** What the document's macros and `\let`s print where they stand in a field, arguments and all. */
function expansion({ definitions, aliases }: Meanings): Expand {
  const expander = new Expander(new Counters(), definitions, aliases);
  return (code) => expander.latex(code);
}

function writeCommand(commands: TitleCommands, field: TitleField, value: string, today: string) {
  if (field === "date") {
    const stillToday = asTex(value) === today && isToday(commands.value("date"));
    return stillToday ? commands.text : commands.set(field, asTex(value));
  }
  const latex = field === "title" ? asTex(value) : namesAsTex(value).join(" \\and ");
  if (!latex) return commands.set(field, field === "title" ? null : "");
  return new TitleCommands(commands.set(field, latex)).withMaketitle();
}

/** Reads the header from the main file's text, and writes edits of its fields back. */
export class HeaderProvider {
  constructor(
    private readonly project: HeaderProject,
    private readonly now = () => new Date(),
  ) {}

  /** Null for a text that is only a part of a document. */
  read(text: string): Header | null {
    const commands = new TitleCommands(text);
    if (!commands.beginDocument && !commands.preamble.first("documentclass")) return null;
    const today = dateText(this.now());
    const record = readPresetRecord(text);
    const chips = layoutChips(commands, record);
    if (record) return headerOf(readPresetFields(new Survey(text).meta(), today), chips);

    const meanings = this.meaningsWith(text);
    const { definitions } = meanings;
    const expand = expansion(meanings);
    const fields = commandFields(commands, today, expand);
    const sources: Header["sources"] = {};
    for (const field of TITLE_FIELDS) {
      const macro = commands.macroOf(field, definitions);
      if (!macro) continue;
      fields[field] = macroField(macro.body, definitions, today, expand);
      sources[field] = { macro: macro.name, path: macro.path, line: macro.line };
    }
    const header = headerOf(fields, chips);
    if (Object.keys(sources).length === 0) return header;
    const printsDate = commands.find("date") !== null || commands.makesTitle();
    return printsDate ? { ...header, sources } : { ...header, sources, hidden: ["date"] };
  }

  /** The file's new text; null when the change went to another file or has no place. */
  write(text: string, field: HeaderField, value: string): string | null {
    const today = dateText(this.now());
    const record = readPresetRecord(text);
    if (record) {
      const meta = withField(new Survey(text).meta(), field, value, today);
      return applyPreset(text, { ...record, meta, bibFiles: this.project.bibFiles() }).text;
    }
    if (field === "abstract") return null;
    const commands = new TitleCommands(text);
    const macro = commands.macroOf(field, this.meaningsWith(text).definitions);
    if (!macro) return writeCommand(commands, field, value, today);
    const { name, path, line } = macro;
    if (path === this.project.path()) return replaceDefinitionBody(text, name, asTex(value));
    this.project.editDefinition({ macro: name, path, line }, asTex(value));
    return null;
  }

  openDocument(): void {
    this.project.openLayout();
  }

  openSource(source: FieldSource): void {
    this.project.openDefinition(source);
  }

  /**
   * The project's definitions lag behind typing, so this file's, and the names its `\let`s give,
   * are read from `text`.
   */
  private meaningsWith(text: string): { definitions: Definitions; aliases: Aliases | null } {
    const path = this.project.path();
    const others = [...this.project.definitions().values()]
      .filter((definition) => definition.path !== path)
      .map((definition) => ({ ...definition, provided: false, grouped: false }));
    return mergeMeanings([others, readDefinitions({ path, text })]);
  }
}
