#include "ConfigFile.h"
#include "ConfigSchema.h"
#include "files/ReadFile.h"
#include "files/Utf8Path.h"

#include "device/TKT41.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kt41::config_file {

namespace {

// Far above any configuration file (some 20 KB), and small enough to read
// into memory whole.
constexpr std::size_t kMaxFileBytes = 16 << 20;
// How much of a value that is not an integer a reason quotes.
constexpr std::size_t kQuotedValueBytes = 40;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A decimal integer with an optional sign and blanks around it, within the
// 32-bit range; anything else (an empty text included) is not a value.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The text of a value element, which must be one text and nothing else: an
// element, a comment or a processing instruction beside or inside it (as in
// "7<!-- c -->8") makes the value unreadable, which gives the empty text that
// no integer matches. The document is parsed with comments and processing
// instructions kept, so that they are seen here.
std::string_view SingleText(pugi::xml_node element) {
    const pugi::xml_node text = element.first_child();
    const bool single = text && !text.next_sibling() &&
                        (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata);
    return single ? std::string_view(text.value()) : std::string_view();
}

// Stores a value cut to the field's width: the low 8 bits for byte fields, the
// low 16 bits otherwise, without a range check.
template <class T>
void Store(T& field, std::int32_t value) {
    field = T(std::make_unsigned_t<T>(std::uint32_t(value)));
}

// Reads every key found under the current element; a missing key takes its
// default, and a missing element leaves its keys zero. Both are noted as
// missing keys when a write sends them. The first value that is not an
// integer ends the reading: every later call does nothing.
class Reader {
public:
    Reader(driver::ProgressSink* window, pugi::xml_node root)
        : window_(window), root_(root), node_(root) {}

    bool Failed() const { return failed_; }
    // The first value that is not an integer: "Contour1/Tnorm" and its text.
    const std::string& FailedKey() const { return failedKey_; }
    const std::string& FailedText() const { return failedText_; }
    const std::vector<std::string>& Missing() const { return missing_; }
    const std::vector<MissingKeys>& Incomplete() const { return incomplete_; }

    template <class Body>
    void Section(const std::string& name, const std::string& missingWarning, Body body) {
        if (failed_) {
            return;
        }
        const pugi::xml_node element = root_.child(name.c_str());
        incomplete_.push_back({name, !element, {}});
        if (!element) {
            missing_.push_back(name);
            if (!missingWarning.empty() && window_ != nullptr) {
                window_->ShowMessage("Предупреждение", missingWarning,
                                     driver::MessageIcon::Warning);
            }
        }
        // A missing element is walked too, to name its keys; they stay zero.
        node_ = element;
        body();
        node_ = root_;
        if (incomplete_.back().Keys.empty()) {
            incomplete_.pop_back();
        }
    }

    template <class T>
    void Value(const char* key, T& field, int fallback) {
        Get(node_, key, key, field, fallback);
    }

    template <class T, std::size_t N>
    void Array(const char* key, const char* itemKey, std::array<T, N>& points, int fallback) {
        const pugi::xml_node array = node_.child(key);
        for (std::size_t n = 0; n < N; ++n) {
            const std::string item = itemKey + std::to_string(n + 1);
            Get(array, item.c_str(), std::string(key) + "/" + item, points[n], fallback);
        }
    }

    void Calendar(const char* key, device::TWeekCalendar& calendar) {
        const pugi::xml_node days = node_.child(key);
        for (std::size_t d = 0; d < calendar.Day.size(); ++d) {
            const std::string dayKey = "Day" + std::to_string(d + 1);
            const pugi::xml_node day = days.child(dayKey.c_str());
            for (std::size_t p = 0; p < calendar.Day[d].size(); ++p) {
                const std::string point = "Point" + std::to_string(p + 1);
                Get(day, point.c_str(), std::string(key) + "/" + dayKey + "/" + point,
                    calendar.Day[d][p], schema::kCalendarPointDefault);
            }
        }
    }

private:
    // parent may be empty (an absent element, array, calendar or day): then
    // the key is absent as well. `path` names the key below its element.
    template <class T>
    void Get(pugi::xml_node parent, const char* key, const std::string& path, T& field,
             int fallback) {
        if (failed_) {
            return;
        }
        const pugi::xml_node element = parent.child(key);
        if (!element) {
            MissingKeys& missing = incomplete_.back();
            if (!missing.WholeElement) {
                Store(field, fallback);
            }
            if (schema::WriteSends(missing.Element, path)) {
                missing.Keys.push_back({path, std::int32_t(field)});
            }
            return;
        }
        const std::string_view text = SingleText(element);
        const auto value = ParseInteger(text);
        if (!value) {
            failed_ = true;
            failedText_ = files::Utf8Prefix(text, kQuotedValueBytes);
            if (failedText_.size() < text.size()) {
                failedText_ += "…";
            }
            for (pugi::xml_node n = element; n && n != root_; n = n.parent()) {
                failedKey_ = std::string(n.name()) + (failedKey_.empty() ? "" : "/") + failedKey_;
            }
            return;
        }
        Store(field, *value);
    }

    driver::ProgressSink* window_;
    pugi::xml_node root_;
    pugi::xml_node node_;
    bool failed_ = false;
    std::string failedKey_;
    std::string failedText_;
    std::vector<std::string> missing_;
    std::vector<MissingKeys> incomplete_;
};

// The configuration part of the model, with the model's member names so that
// the schema walks it alike. The file is read into it first and replaces the
// model's records only when the whole file was read, so that a file refused
// half-way leaves the model, and the pages showing it, as they were.
struct ConfigurationImage {
    device::TParamContur Contour1;
    device::TParamContur Contour2;
    device::TParamConturEx Contour3;
    device::TParamConturEx Contour4;
    std::array<device::TInputTerm, 6> Input_T{};
    std::array<device::TInputAnalog, 4> Input_P{};
    device::TParamDevice ParamDevice;
    device::TCalibrTermDav CalibrTemperatureAndPressure;
};

bool Refuse(LoadReport* report, std::string why) {
    if (report != nullptr) {
        report->Why = std::move(why);
    }
    return false;
}

} // namespace

std::string SectionTitle(const std::string& element) {
    const std::string_view name = element;
    if (name.starts_with("Contour")) {
        return "контур " + std::string(name.substr(7));
    }
    if (name.starts_with("Input_")) {
        return "вход " + std::string(name.substr(6));
    }
    if (name == "ParamDevice") {
        return "общие настройки";
    }
    if (name == "CalibrTemperatureAndPressure") {
        return "калибровка";
    }
    return element;
}

std::string MissingKeysText(const MissingKeys& missing, std::size_t shown) {
    std::string text;
    for (std::size_t k = 0; k < missing.Keys.size() && k < shown; ++k) {
        text += (k == 0 ? "" : ", ") + missing.Keys[k].Path;
    }
    if (missing.Keys.size() > shown) {
        text += " и ещё " + std::to_string(missing.Keys.size() - shown);
    }
    return text;
}

std::string FilledKeysText(const MissingKeys& missing) {
    std::string text;
    for (const MissingKeys::Key& key : missing.Keys) {
        text += (text.empty() ? "" : ", ") + key.Path + " = " + std::to_string(key.Value);
    }
    return text;
}

bool LoadFromFile(device::TKT41& model, const std::string& utf8Path, LoadReport* report) {
    std::string why;
    const auto content = files::ReadRegularFile(files::PathFromUtf8(utf8Path), kMaxFileBytes, why);
    if (!content) {
        return Refuse(report, why);
    }
    return LoadFromText(model, *content, report);
}

bool LoadFromText(device::TKT41& model, const std::string& document, LoadReport* report) {
    const std::string* content = &document;
    if (content->empty()) {
        return Refuse(report, "файл пуст");
    }
    pugi::xml_document doc;
    constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
    if (const pugi::xml_parse_result parsed =
            doc.load_buffer(content->data(), content->size(), kParseOptions);
        !parsed) {
        return Refuse(report, "файл не является документом XML (ошибка в байте " +
                                  std::to_string(parsed.offset + 1) + ")");
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != schema::kRootName) {
        if (model.NotifyWindow != nullptr) {
            model.NotifyWindow->ShowMessage("Ошибка", "Не верный формат файла.",
                                            driver::MessageIcon::Error);
        }
        return Refuse(report, "это не файл настройки: корневой элемент «" +
                                  std::string(root.name()) + "» вместо «" +
                                  std::string(schema::kRootName) + "»");
    }

    ConfigurationImage image;
    Reader reader(model.NotifyWindow, root);
    schema::VisitConfiguration(image, reader);
    if (reader.Failed()) {
        return Refuse(report, "значение «" + reader.FailedText() + "» ключа " + reader.FailedKey() +
                                  " не является целым числом");
    }
    if (report != nullptr) {
        report->Missing = reader.Missing();
        report->Incomplete = reader.Incomplete();
    }
    model.Reset(); // the manual state as well
    model.Contour1 = image.Contour1;
    model.Contour2 = image.Contour2;
    model.Contour3 = image.Contour3;
    model.Contour4 = image.Contour4;
    model.Input_T = image.Input_T;
    model.Input_P = image.Input_P;
    model.ParamDevice = image.ParamDevice;
    model.CalibrTemperatureAndPressure = image.CalibrTemperatureAndPressure;
    return true;
}

} // namespace kt41::config_file
