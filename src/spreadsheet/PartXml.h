#pragma once

#include <string>

#include <pugixml.hpp>

namespace kt41::spreadsheet {

// Parses an XML part of the template package. Throws WorkbookError with
// `damaged` (the reason the user reads, e.g. "первый лист шаблона повреждён")
// when it is not well-formed XML, and with `subject` + " объявляет тип
// документа ..." ("первый лист шаблона объявляет ...") when it declares a
// document type: no part of a workbook package may, and the entities of one
// (external files, "billion laughs") are never to be expanded.
pugi::xml_document ParsePart(const std::string& xml, const std::string& subject,
                             const std::string& damaged);

} // namespace kt41::spreadsheet
