/*
 * Compares two controller models key by key and describes each difference as the user sees it: the
 * page, a parameter caption and both values as display texts. CompareConfigurations walks both key
 * lists from ConfigKeysOf in step. It hands each differing key to Namer, which picks the page from
 * the section name and takes the caption and texts from the catalogue entry whose Field is the
 * key. Contour type, thermometer type and the device identity fields are special cases. Identity
 * differences go into a list separate from settings.
 */
#include "ConfigComparison.h"

#include "ConfigKeys.h"
#include "ConfigSchema.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FileKeyCaptions.h"
#include "catalogue/ModelTexts.h"
#include "catalogue/TextRules.h"
#include "device/TKT41.h"

#include <array>
#include <optional>

namespace kt41::config_file {

namespace {

using catalogue::TCatalogueEntry;

// The catalogue entry of an enumeration whose Field is the key; null when none.
template <class Option, class Lookup>
const TCatalogueEntry* EntryByField(int count, std::string_view key, Lookup lookup) {
    // Scans the options in order and returns the first existing entry whose Field equals the key,
    // so a key shared by two options gets the first one.
    for (int n = 0; n < count; ++n) {
        const TCatalogueEntry& entry = lookup(Option(n));
        if (entry.Exists() && entry.Field == key) {
            return &entry;
        }
    }
    return nullptr;
}

// Contour options are tried before pump options, so a key that is a field of both takes the
// contour entry.
const TCatalogueEntry* ContourOrPumpEntry(std::string_view key) {
    if (const auto* entry = EntryByField<device::TConturOpt>(device::kConturOptCount, key,
                                                             catalogue::ContourEntry)) {
        return entry;
    }
    return EntryByField<device::TNasosOpt>(device::kNasosOptCount, key, catalogue::PumpEntry);
}

// Removes only trailing spaces; it is used on version texts before they are shown.
std::string WithoutTrailingBlank(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// What the comparison makes of one differing key.
struct Naming {
    std::string Page;
    std::string Parameter;
    std::string TextA;
    std::string TextB;
    bool Identity = false;
};

class Namer {
public:
    Namer(const device::TKT41& a, const device::TKT41& b, std::string_view separator)
        : a_(a), b_(b), separator_(separator) {}

    // nullopt for a key a configuration write does not send and that is no
    // part of the identity.
    std::optional<Naming> Name(const ConfigKey& fa, std::int32_t rawB) const {
        // The defaults are the key's file caption, or the key itself, and both raw numbers, so a
        // key no branch recognises is still listed in plain form.
        Naming n;
        n.Parameter = catalogue::FileKeyCaption(fa.Key).value_or(fa.Key);
        n.TextA = std::to_string(fa.Raw);
        n.TextB = std::to_string(rawB);
        const std::string_view section = fa.Section;
        if (section.starts_with("Contour")) {
            // The section name after "Contour" is the contour number: Contour1 gives "Контур 1".
            n.Page = "Контур " + std::string(section.substr(7));
            NameContourKey(fa.Key, fa.Raw, rawB, n);
        } else if (section.starts_with("Input_")) {
            // Only input keys are filtered here; contour, device and calibration keys are named
            // even when a write does not send them.
            if (!schema::WriteSends(section, fa.Key)) {
                return std::nullopt; // InputType follows from Func, never sent
            }
            n.Page = "Входы";
            NameInputKey(section, fa.Key, fa.Raw, rawB, n);
        } else if (section == "ParamDevice") {
            n.Page = "Настройки";
            NameDeviceKey(fa.Key, fa.Raw, rawB, n);
        } else {
            n.Page = "Калибровка";
            // Thermometer type texts come from each whole model rather than from the two raw
            // values.
            if (fa.Key == "Type_T") {
                n.Parameter = "Тип термометра";
                n.TextA = catalogue::GetThermometerTypeText(a_);
                n.TextB = catalogue::GetThermometerTypeText(b_);
            }
        }
        return n;
    }

private:
    void UseEntry(const TCatalogueEntry& entry, std::int32_t rawA, std::int32_t rawB,
                  Naming& n) const {
        n.Parameter = std::string(entry.Name);
        n.TextA = catalogue::DisplayText(entry, rawA, separator_);
        n.TextB = catalogue::DisplayText(entry, rawB, separator_);
    }

    void NameContourKey(const std::string& key, std::int32_t rawA, std::int32_t rawB,
                        Naming& n) const {
        if (key == "ContourType") {
            n.Parameter = "Тип контура";
            n.TextA = catalogue::ChoiceText(catalogue::kContourTypeNames, rawA);
            n.TextB = catalogue::ChoiceText(catalogue::kContourTypeNames, rawB);
        } else if (const TCatalogueEntry* entry = ContourOrPumpEntry(key)) {
            UseEntry(*entry, rawA, rawB, n);
        }
    }

    void NameInputKey(std::string_view section, const std::string& key, std::int32_t rawA,
                      std::int32_t rawB, Naming& n) const {
        // Sections starting Input_T use the thermometer catalogue, and every other input uses the
        // analog one.
        const bool thermometer = section.starts_with("Input_T");
        const auto kind =
            thermometer ? catalogue::TInputKind::Thermometer : catalogue::TInputKind::Analog;
        const std::string input(section.substr(6)); // "T3", "P1"
        const TCatalogueEntry* entry = EntryByField<device::TInputOpt>(
            device::kInputOptCount, key,
            [kind](device::TInputOpt option) -> const TCatalogueEntry& {
                return catalogue::InputEntry(kind, option);
            });
        if (entry != nullptr) {
            UseEntry(*entry, rawA, rawB, n);
        }
        // The input name is prefixed even when no entry matched, giving "T3: " followed by the
        // default file caption.
        n.Parameter = input + ": " + n.Parameter;
    }

    void NameDeviceKey(const std::string& key, std::int32_t rawA, std::int32_t rawB,
                       Naming& n) const {
        // Device-block keys count as identity by default. Catalogue-described device options are
        // settings except ID_Device, and unknown keys are settings.
        n.Identity = true;
        if (key == "Model") {
            n.Parameter = "Модель контроллера";
        } else if (key == "SerialNumber") {
            n.Parameter = "Серийный номер";
            n.TextA = catalogue::GetSerialNumberText(a_);
            n.TextB = catalogue::GetSerialNumberText(b_);
        } else if (key == "Version") {
            n.Parameter = "Версия ПО";
            n.TextA = WithoutTrailingBlank(catalogue::GetVersionText(a_));
            n.TextB = WithoutTrailingBlank(catalogue::GetVersionText(b_));
        } else if (key == "Manufact_date") {
            n.Parameter = "Дата производства";
            n.TextA = catalogue::GetManufactureDateText(a_);
            n.TextB = catalogue::GetManufactureDateText(b_);
        } else if (const TCatalogueEntry* entry = EntryByField<device::TDeviceOpt>(
                       device::kDeviceOptCount, key, catalogue::DeviceEntry)) {
            UseEntry(*entry, rawA, rawB, n);
            // The network address is the one the controller is reached at; the
            // device parameter block does not carry it.
            n.Identity = key == "ID_Device";
        } else {
            n.Identity = false;
        }
    }

    const device::TKT41& a_;
    const device::TKT41& b_;
    // A view of the caller's separator, valid only while that string lives; Namer is used only
    // inside CompareConfigurations.
    std::string_view separator_;
};

} // namespace

TComparison CompareConfigurations(const device::TKT41& a, const device::TKT41& b,
                                  std::string_view decimalSeparator) {
    const std::vector<ConfigKey> fieldsA = ConfigKeysOf(a);
    const std::vector<ConfigKey> fieldsB = ConfigKeysOf(b);
    const Namer namer(a, b, decimalSeparator);
    TComparison result;
    // Keys are paired by index, not by name; if one list is longer, its tail is never compared.
    for (std::size_t n = 0; n < fieldsA.size() && n < fieldsB.size(); ++n) {
        const ConfigKey& fa = fieldsA[n];
        const std::int32_t rawB = fieldsB[n].Raw;
        // Keys with equal raw values are skipped before naming, so no difference is reported with
        // two identical raw numbers.
        if (fa.Raw == rawB) {
            continue;
        }
        std::optional<Naming> naming = namer.Name(fa, rawB);
        if (!naming) {
            continue;
        }
        // Key joins section and key, such as ParamDevice/SerialNumber. The difference then goes to
        // Identity or Settings by the flag Namer set.
        TDifference d{.Page = std::move(naming->Page),
                      .Parameter = std::move(naming->Parameter),
                      .TextA = std::move(naming->TextA),
                      .TextB = std::move(naming->TextB),
                      .Key = fa.Section + "/" + fa.Key,
                      .RawA = fa.Raw,
                      .RawB = rawB};
        (naming->Identity ? result.Identity : result.Settings).push_back(std::move(d));
    }
    return result;
}

} // namespace kt41::config_file
