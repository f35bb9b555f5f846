#pragma once
// The theme part: its twelve colours and two fonts read into the model's theme, and a minimal
// complete theme part written from it.

#include <string>

#include "cellwright_model/theme.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::theme {

cellwright_model::style::Theme read_theme(const xml::El& root);
std::string write_theme(const cellwright_model::style::Theme& theme);

}  // namespace cellwright_xlsx::theme
