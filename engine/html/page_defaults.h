/// The parts of a reader page that the engine supplies.
#pragma once

#include "html/page_template.h"

namespace ust {

/// Appends the scripts, fonts, style sheet and frame of a page.
void addGeneratedSections(std::vector<TemplateSection>& sections, const PageSettings& settings, BookKind book);

/// A script and a style element that carry the reader's current settings.
std::string settingsBlock(const PageSettings& settings);

} // namespace ust
