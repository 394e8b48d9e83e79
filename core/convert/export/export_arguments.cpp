/*
 * Turns the options and the settled inputs into the arguments of one Pandoc run, from the JSON
 * document to the output file. It touches no file itself, so the paths in `inputs` have to be
 * ready before Pandoc starts. The arguments of the format come first, then those that several
 * formats share.
 */
#include "convert/export/export_arguments.h"

namespace orvu {

std::vector<std::string> export_pandoc_args(const ExportOptions& options,
                                            const ExportInputs& inputs) {
  std::vector<std::string> args{inputs.json_file, "--from=json"};
  const auto add = [&](std::initializer_list<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
  };

  switch (options.format) {
    case ExportFormat::Word:
      add({"--to=docx"});
      if (inputs.reference_doc) add({"--reference-doc=" + inputs.reference_doc->string()});
      break;
    case ExportFormat::Markdown:
      if (options.flavor == MarkdownFlavor::GitHub) {
        add({"--to=gfm", "--wrap=none"});
      } else {
        // Without the `citations` extension the writer puts out the text that citeproc made, where
        // it would otherwise write `[@key]` again.
        add({inputs.citeproc ? "--to=markdown-citations" : "--to=markdown", "--standalone",
             "--wrap=preserve"});
      }
      break;
    case ExportFormat::Html:
      add({"--to=html5", "--standalone",
           options.math == MathOutput::MathMl ? "--mathml" : "--mathjax"});
      // `pagetitle` fills only the page's title element, whereas `title` would also print a
      // heading in the text.
      if (inputs.doc_title) add({"--metadata=pagetitle:" + *inputs.doc_title});
      break;
    case ExportFormat::Epub:
      add({"--to=epub3", "--mathml"});
      if (inputs.doc_title) add({"--metadata=title:" + *inputs.doc_title});
      break;
  }

  // Pandoc would take the locale it runs in, which is neutral.
  if (options.format != ExportFormat::Markdown && !inputs.language.empty())
    add({"--metadata=lang:" + inputs.language});
  if (options.number_sections && options.format != ExportFormat::Markdown)
    add({"--number-sections"});
  if (options.toc) add({"--toc", "--toc-depth=3"});
  if (inputs.citeproc) {
    add({"--citeproc"});
    for (const Path& file : inputs.bibliographies) add({"--bibliography=" + file.string()});
    if (inputs.csl) add({"--csl=" + inputs.csl->string()});
    // In standalone Markdown both keys show up in the front matter, from which
    // `strip_citation_front_matter` removes them.
    add({"--metadata=link-citations:true", "--metadata=reference-section-title:References"});
  }
  add({"--output=" + inputs.output_file.string()});
  return args;
}

}  // namespace orvu
