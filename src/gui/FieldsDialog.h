#pragma once

#include "Prompt.h"

namespace kt41::gui {

// The Qt form of a FieldsRequest: a modal dialog with a line editor per label,
// each named by its label, and "OK" and "Отмена".
std::optional<QStringList> RunFieldsDialog(const FieldsRequest& request);

} // namespace kt41::gui
