/*
 * Serializes the model into the configuration XML by walking the shared schema with a Writer
 * visitor, then saves the text through ReplaceFile. ConfigurationText builds the declaration and a
 * root element carrying the serial number and format version. VisitConfiguration then appends one
 * child per element and one per key, in schema order. SaveToFile turns an allocation failure or
 * any other std::exception into false with a reason.
 */
#include "ConfigFile.h"
#include "ConfigSchema.h"
#include "files/FileErrors.h"
#include "files/ReplaceFile.h"
#include "files/Utf8Path.h"

#include "device/TKT41.h"

#include <pugixml.hpp>

#include <cerrno>
#include <exception>
#include <new>
#include <sstream>

namespace kt41::config_file {

namespace {

// Appends every key as an element whose text is the decimal value: signed for
// the int16 fields, unsigned for all others (the field types say which).
class Writer {
public:
    explicit Writer(pugi::xml_node root) : root_(root), node_(root) {}

    template <class Body>
    void Section(const std::string& name, const std::string& /*missingWarning*/, Body body) {
        // Each section is a new child of the root, and node_ points at it while body() appends the
        // keys. Resetting node_ to root_ afterwards keeps the next section from nesting inside
        // this one.
        node_ = root_.append_child(name.c_str());
        body();
        node_ = root_;
    }

    template <class T>
    void Value(const char* key, const T& field, int /*fallback*/) {
        Put(node_, key, field);
    }

    template <class T, std::size_t N>
    void Array(const char* key, const char* itemKey, const std::array<T, N>& points,
               int /*fallback*/) {
        // An array becomes its own element whose children are itemKey1..itemKeyN, e.g.
        // Array_Tin/Tin1..Tin8.
        pugi::xml_node array = node_.append_child(key);
        for (std::size_t n = 0; n < N; ++n) {
            Put(array, (itemKey + std::to_string(n + 1)).c_str(), points[n]);
        }
    }

    void Calendar(const char* key, const device::TWeekCalendar& calendar) {
        pugi::xml_node days = node_.append_child(key);
        for (std::size_t d = 0; d < calendar.Day.size(); ++d) {
            // A calendar becomes key/Day1..DayD, each holding Point1..PointP, the same paths the
            // reader looks up.
            pugi::xml_node day = days.append_child(("Day" + std::to_string(d + 1)).c_str());
            for (std::size_t p = 0; p < calendar.Day[d].size(); ++p) {
                Put(day, ("Point" + std::to_string(p + 1)).c_str(), calendar.Day[d][p]);
            }
        }
    }

private:
    template <class T>
    static void Put(pugi::xml_node parent, const char* key, T value) {
        // Unary plus widens uint8 to int, so it is written as a number.
        parent.append_child(key).text().set(std::to_string(+value).c_str());
    }

    pugi::xml_node root_;
    pugi::xml_node node_;
};

} // namespace

std::string ConfigurationText(const device::TKT41& model) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(std::string(schema::kRootName).c_str());
    // The serial number is repeated on the root as an attribute, cast to unsigned so it is written
    // as a plain decimal.
    root.append_attribute("SerialNumber") = unsigned(model.ParamDevice.SerialNumber);
    root.append_attribute("Version") = std::string(schema::kFormatVersion).c_str();
    Writer writer(root);
    schema::VisitConfiguration(model, writer);

    std::ostringstream text;
    // With format_raw and an empty indent, the whole document is written on one line with no
    // whitespace between elements.
    doc.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

bool SaveToFile(const device::TKT41& model, const std::string& utf8Path, std::string* why) {
    try {
        return files::ReplaceFile(files::PathFromUtf8(utf8Path), ConfigurationText(model), why);
    } catch (const std::bad_alloc&) {
        if (why != nullptr) {
            *why = files::FileErrorText(ENOMEM, files::FileUse::Write);
        }
        return false; // the file is as it was
    } catch (const std::exception& e) {
        if (why != nullptr) {
            *why = e.what();
        }
        return false;
    }
}

} // namespace kt41::config_file
