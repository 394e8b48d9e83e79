#pragma once

#include "templates/template_store.h"

namespace orvu {

/// Stores a template of Pandoc's LaTeX output, a ".latex" or ".tex" file with a "$body$", as a
/// template of kind "pandoc" whose text is "template.latex".
TemplateInfo import_pandoc_template(const Path& store, const Path& file);

}  // namespace orvu
