// The archive page's "Объект...": the site of a controller in the history,
// edited in a form of the prompt and stored with the controller.
#include "ArchivePage.h"
#include "gui/GridEditing.h"
#include "gui/Prompt.h"
#include "service/HistorySourceRules.h"
#include "service/HistoryStore.h"

#include <QListWidget>

namespace kt41::pages {

using gui::ToQString;

void ArchivePage::Button_SiteClick() {
    const std::optional<std::uint32_t> serial = PickedController();
    if (!serial || Reading()) {
        return;
    }
    service::HistoryStore& store = host_.History();
    const auto site =
        store.List([&](history::ArchiveHistory& history) { return history.SiteOf(*serial); });
    if (!site) {
        ReportHistoryError(store.Fault());
        return;
    }
    gui::FieldsRequest form;
    form.Caption = ToQString(service::SiteFormCaption(*serial));
    form.Text = "Где установлен прибор. Пустые поля удаляют объект.";
    for (const char* label : service::kSiteFieldLabels) {
        form.Labels << label;
    }
    for (const std::string& text : service::SiteFields(*site)) {
        form.Values << ToQString(text);
    }
    form.Owner = window();
    const std::optional<QStringList> answer = gui::CurrentPrompt().AskFields(form);
    if (!answer) {
        return;
    }
    std::vector<std::string> texts;
    for (const QString& text : *answer) {
        texts.push_back(text.toStdString());
    }
    if (!service::SetSite(store, *serial, service::SiteOfFields(texts))) {
        ReportHistoryError(store.Fault());
        return;
    }
    RefreshControllers(); // the entry shows the site
    PickController(serial);
    ApplyControls();
}

} // namespace kt41::pages
