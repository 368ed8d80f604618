#pragma once

#include <string>
#include <vector>

// The texts and reference values of the two calibration procedures: the
// thermometer type choice, the prompts that tell the engineer which reference
// to connect, and why a calibration command is not available.

namespace kt41::catalogue {

// The reference resistor of temperature point 1 (-20 °C) or 2 (120 °C) for a
// thermometer type (0: W100 = 1.385, 1: W100 = 1.391; another value counts as
// 0), in ohms: what the prompt names and what a simulated source is set to.
double ReferenceResistance(int thermometerType, int point);
// The reference current of pressure point 1 (4 mA, 0 %) or 2 (20 mA, 100 %).
double ReferenceCurrent(int point);

// The entries of the thermometer-type choice, in Type_T order.
const std::vector<std::string>& ThermometerChoiceTexts();

// The lines of the prompt for a temperature point of a thermometer type, and
// for a pressure point; an empty line stands for an extra line break.
std::vector<std::string> TermPromptLines(int thermometerType, int point);
std::vector<std::string> PressPromptLines(int point);

// Why a calibration command is not available while a page uses the line, as a
// hint "short|long" (the tool tip, and the status bar's short hint panel): the
// page and the page to open instead, by their tab captions ("Недоступна, пока
// открыта страница «Архив»: откройте страницу «Настройки»|Линия занята:
// откройте «Настройки»").
std::string CalibrationBlockedText(const std::string& busyPage, const std::string& freePage);

} // namespace kt41::catalogue
