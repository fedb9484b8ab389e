#pragma once

// Placement and layout pieces shared by the application's windows.

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace WindowLayout {

// Places a top-level window in the middle of the main screen's free area.
void centreOnMainScreen(QWidget* window);

// The "Annuler | Valider" row that closes a dialog, at the right; leading, when given, sits at its left.
// Return always means "Valider", whichever button has the focus.
struct ValidationRow {
    QHBoxLayout* layout = nullptr;
    QPushButton* btnAnnuler = nullptr;
    QPushButton* btnValider = nullptr;
};
ValidationRow makeValidationRow(QWidget* dialog, QWidget* leading = nullptr);

} // namespace WindowLayout
