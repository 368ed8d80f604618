#pragma once

class QLabel;
class QWidget;

namespace kt41::dialogs {

// The line under a choice window's list that tells its keys:
// "Enter или двойной щелчок — выбрать, Esc — отмена" (Label_Keys).
QLabel* ChoiceKeysHint(QWidget* parent);

} // namespace kt41::dialogs
