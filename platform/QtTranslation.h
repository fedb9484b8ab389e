#pragma once

// Qt's own texts (standard dialogs, the text fields' context menu, standard
// buttons) in French: the interface is French whatever the system's language.

namespace QtTranslation {

// Installs Qt's French translation into the running application, once.
// Returns false when it is not installed on this system (Qt then shows English).
bool installFrench();

} // namespace QtTranslation
