#include "PartXml.h"
#include "WorkbookError.h"

namespace kt41::spreadsheet {

pugi::xml_document ParsePart(const std::string& xml, const std::string& subject,
                             const std::string& damaged) {
    pugi::xml_document document;
    // The document type is parsed (not expanded: pugixml expands no entity
    // but the five predefined ones) so that it can be refused.
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype)) {
        throw WorkbookError(damaged);
    }
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            throw WorkbookError(subject +
                                " объявляет тип документа (DTD), что в книге недопустимо");
        }
    }
    return document;
}

} // namespace kt41::spreadsheet
