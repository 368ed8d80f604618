// The pages of the main window: the device page, the four contour pages, the
// inputs page, the archive, manual control and the live readings, and the
// steps the window takes its pages through.
#include "TForm_Main.h"

#include "dialogs/TForm_Data_Time.h"
#include "pages/ArchivePage.h"
#include "pages/ContourPage.h"
#include "pages/CurrentPage.h"
#include "pages/DevicePage.h"
#include "pages/InputsPage.h"
#include "pages/ManualPage.h"

#include <QTabWidget>

namespace kt41::app {

void TForm_Main::BuildParameterPages() {
    devicePage_ = new pages::DevicePage(*this);
    devicePage_->OpenClockWindow = [this] {
        if (Form_Data_Time != nullptr) {
            Form_Data_Time->ShowModal();
        }
    };
    SetPage(kPageDevice, devicePage_);
    for (int contour = 1; contour <= 4; ++contour) {
        SetPage(kPageContour1 + contour - 1, new pages::ContourPage(*this, contour));
    }
    SetPage(kPageInputs, new pages::InputsPage(*this));
    SetPage(kPageArchive, new pages::ArchivePage(*this));
    SetPage(kPageManual, new pages::ManualPage(*this));
    SetPage(kPageCurrent, new pages::CurrentPage(*this));
    PageControl1->setCurrentIndex(kPageDevice);
}

void TForm_Main::ShowModelOnPages() {
    // The contours first, then the inputs, then the device page; the manual
    // page reads its state again when it is on view.
    constexpr int kOrder[] = {kPageContour1, kPageContour2, kPageContour3, kPageContour4,
                              kPageInputs,   kPageDevice,   kPageManual,   kPageArchive};
    for (const int index : kOrder) {
        if (pages::MainWindowPage* page = pages_[std::size_t(index)]) {
            page->ShowModel();
        }
    }
    // After a read or a load the pages show what was read or loaded, as the
    // pages' own rules put it into the model.
    KeepConfiguration();
}

int TForm_Main::MeasuredTextHeight() const {
    return devicePage_ != nullptr ? devicePage_->TextHeight() : 0;
}

} // namespace kt41::app
