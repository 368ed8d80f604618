/*
 * Flattens a model's configuration into a list of entries (element, key path, raw value) by
 * walking the shared schema with a visitor that records keys instead of writing XML. The visitor
 * ignores missing-element warnings and defaults. The walk order comes from VisitConfiguration, so
 * two models give lists of equal length with the same key at each index.
 */
#include "ConfigKeys.h"

#include "ConfigSchema.h"

#include "device/TKT41.h"

#include <array>

namespace kt41::config_file {

namespace {

// Walks the file's element tree and lists every key in the writer's order.
class Flattener {
public:
    explicit Flattener(std::vector<ConfigKey>& out) : out_(out) {}

    template <class Body>
    void Section(const std::string& name, const std::string& /*missingWarning*/, Body body) {
        // section_ is set before body() runs, so every Add inside tags its entry with this
        // element.
        section_ = name;
        body();
    }

    template <class T>
    void Value(const char* key, const T& field, int /*fallback*/) {
        Add(key, field);
    }

    template <class T, std::size_t N>
    void Array(const char* key, const char* itemKey, const std::array<T, N>& points,
               int /*fallback*/) {
        for (std::size_t n = 0; n < N; ++n) {
            // Items are numbered from 1, so the third point of Array_Tout is listed as
            // "Array_Tout/Tout3".
            Add(std::string(key) + "/" + itemKey + std::to_string(n + 1), points[n]);
        }
    }

    void Calendar(const char* key, const device::TWeekCalendar& calendar) {
        for (std::size_t d = 0; d < calendar.Day.size(); ++d) {
            for (std::size_t p = 0; p < calendar.Day[d].size(); ++p) {
                Add(std::string(key) + "/Day" + std::to_string(d + 1) + "/Point" +
                        std::to_string(p + 1),
                    calendar.Day[d][p]);
            }
        }
    }

private:
    template <class T>
    void Add(std::string key, T value) {
        // Each field is widened to int32 whatever its own width, so byte, signed 16-bit and
        // unsigned 16-bit values compare as plain numbers.
        out_.push_back({section_, std::move(key), std::int32_t(value)});
    }

    std::vector<ConfigKey>& out_;
    std::string section_;
};

} // namespace

std::vector<ConfigKey> ConfigKeysOf(const device::TKT41& model) {
    std::vector<ConfigKey> keys;
    Flattener flattener(keys);
    schema::VisitConfiguration(model, flattener);
    return keys;
}

} // namespace kt41::config_file
