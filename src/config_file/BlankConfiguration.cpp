/*
 * A configuration is blank when no key that a write sends holds a nonzero raw value; keys a write
 * does not send, such as the identity, are ignored.
 */
#include "BlankConfiguration.h"

#include "ConfigKeys.h"
#include "ConfigSchema.h"

#include <algorithm>

namespace kt41::config_file {

bool IsBlankConfiguration(const device::TKT41& model) {
    const std::vector<ConfigKey> keys = ConfigKeysOf(model);
    return std::none_of(keys.begin(), keys.end(), [](const ConfigKey& k) {
        return k.Raw != 0 && schema::WriteSends(k.Section, k.Key);
    });
}

} // namespace kt41::config_file
