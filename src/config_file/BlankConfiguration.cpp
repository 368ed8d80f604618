#include "BlankConfiguration.h"

#include "ConfigSchema.h"

#include "device/TKT41.h"

#include <array>
#include <string>

namespace kt41::config_file {

namespace {

// Walks the file's keys and notes whether any key a write sends is not 0.
class AnySetting {
public:
    bool Found() const { return found_; }

    template <class Body>
    void Section(const std::string& name, const std::string& /*missingWarning*/, Body body) {
        section_ = name;
        body();
    }

    template <class T>
    void Value(const char* key, const T& field, int /*fallback*/) {
        Note(key, field);
    }

    template <class T, std::size_t N>
    void Array(const char* key, const char* /*itemKey*/, const std::array<T, N>& points,
               int /*fallback*/) {
        for (const T& point : points) {
            Note(key, point);
        }
    }

    void Calendar(const char* key, const device::TWeekCalendar& calendar) {
        for (const auto& day : calendar.Day) {
            for (const auto point : day) {
                Note(key, point);
            }
        }
    }

private:
    template <class T>
    void Note(const char* key, T value) {
        if (value != T{} && schema::WriteSends(section_, key)) {
            found_ = true;
        }
    }

    std::string section_;
    bool found_ = false;
};

} // namespace

bool IsBlankConfiguration(const device::TKT41& model) {
    AnySetting visitor;
    schema::VisitConfiguration(model, visitor);
    return !visitor.Found();
}

} // namespace kt41::config_file
