// Re-applies the texts of every open window now, in window order. Each one
// retranslates on QEvent::LanguageChange and keeps its state.
#pragma once

namespace Reinit {

void ReloadAllForms();

}  // namespace Reinit
