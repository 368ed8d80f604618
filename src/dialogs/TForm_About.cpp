/*
 * Builds the modal About window: the logo from the application icon, the title, the version line,
 * the release date, the maker line, and the site and mail links. FormCreate takes the build-time
 * addresses, which SetAddresses may replace. Each showing goes through showEvent to FormShow,
 * which puts the addresses into the link labels, hides any empty one and rereads the version and
 * date. The dialog filters the link labels' events itself, so a left click opens the page or a
 * mailto: address on the desktop. OK and Esc both end it with kModalResultOk.
 */
#include "TForm_About.h"

#include "gui/DesktopServices.h"
#include "gui/DialogFrame.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kt41::dialogs {

namespace {

constexpr int kLogoSize = 64;

// The label is created without a parent; it becomes the dialog's child when its layout is
// installed on the dialog, as the inline Label_Date label does.
QLabel* Label(const QString& name, const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// A label shown as a link with a hand cursor; its click is handled by the window.
QLabel* LinkLabel(const QString& name, QObject* filter) {
    QLabel* label = Label(name);
    label->setCursor(Qt::PointingHandCursor);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 238));
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // The dialog receives the label's events, so its clicks are handled in eventFilter rather than
    // by QLabel.
    label->installEventFilter(filter);
    return label;
}

} // namespace

TForm_About::TForm_About(QWidget* parent, VersionSource version, QString programFile)
    : QDialog(parent), versionSource_(std::move(version)), programFile_(std::move(programFile)) {
    setObjectName("Form_About");
    setWindowTitle("О программе...");
    gui::SetFixedDialogFrame(*this);
    setModal(true);

    Image1 = Label("Image1");
    // The logo is the application window icon scaled to 64 by 64; with no icon set the pixmap is
    // empty.
    Image1->setPixmap(QApplication::windowIcon().pixmap(kLogoSize, kLogoSize));
    Image1->setAlignment(Qt::AlignTop);
    Label_Title = Label("Label_Title", "Настройка регулятора KT-41");
    QFont title = Label_Title->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    Label_Title->setFont(title);
    StaticText_VerNumb = Label("StaticText_VerNumb");
    StaticText_DataRelease = Label("StaticText_DataRelease");
    Label_Maker = Label("Label_Maker", "© Velmar. Все права защищены.");
    Label_URL = LinkLabel("Label_URL", this);
    Label_Mail = LinkLabel("Label_Mail", this);
    Button1 = new QPushButton("OK");
    Button1->setObjectName("Button1");
    Button1->setDefault(true);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->addWidget(Label_Title, 0, 0, 1, 2);
    facts->addWidget(StaticText_VerNumb, 1, 0, 1, 2);
    facts->addWidget(Label("Label_Date", "Дата выхода:"), 2, 0);
    facts->addWidget(StaticText_DataRelease, 2, 1);
    facts->addWidget(Label_Maker, 3, 0, 1, 2);
    Label_Site = Label("Label_Site", "Сайт:");
    facts->addWidget(Label_Site, 4, 0);
    facts->addWidget(Label_URL, 4, 1);
    Label_EMail = Label("Label_EMail", "E-Mail:");
    facts->addWidget(Label_EMail, 5, 0);
    facts->addWidget(Label_Mail, 5, 1);
    facts->setColumnStretch(1, 1);
    // The taller maker row leaves a gap between the facts and the addresses below.
    facts->setRowMinimumHeight(3, 28);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1);
    top->addLayout(facts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized. The strut
    // below keeps it at least as wide as the caption needs in the title bar.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addStrut(gui::TitleBarWidth(windowTitle(), font()));

    connect(Button1, &QPushButton::clicked, this, &TForm_About::Button1Click);
}

void TForm_About::FormCreate() {
    homePage_ = gui::HomePageUrl();
    mail_ = gui::SupportMail();
    // The version is read here and again at each showing, so Major, Minor and Release follow the
    // latest read.
    ReadVersion();
}

void TForm_About::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm_About::SetAddresses(const QString& homePage, const QString& mail) {
    homePage_ = homePage;
    mail_ = mail;
}

void TForm_About::FormShow() {
    Label_URL->setText(homePage_);
    Label_Mail->setText(mail_);
    // An address not given at build time is left out, not shown empty.
    Label_Site->setVisible(!homePage_.isEmpty());
    Label_URL->setVisible(!homePage_.isEmpty());
    Label_EMail->setVisible(!mail_.isEmpty());
    Label_Mail->setVisible(!mail_.isEmpty());
    ReadVersion();
    Button1->setFocus(Qt::OtherFocusReason);
}

void TForm_About::ReadVersion() {
    const std::optional<gui::ProgramVersion> version =
        versionSource_ ? versionSource_() : std::nullopt;
    StaticText_VerNumb->setText(gui::VersionLine(version));
    major_ = version ? version->Major : 0;
    minor_ = version ? version->Minor : 0;
    release_ = version ? version->Release : 0;
    StaticText_DataRelease->setText(ReleaseDateText(
        programFile_.isEmpty() ? QApplication::applicationFilePath() : programFile_));
}

QString TForm_About::ReleaseDateText(const QString& programFile) {
    // A directory or missing path, or one without a valid time, gives an empty text. A file
    // written on 5 March 2024 local time gives "05.03.2024": day and month are padded to two
    // digits, the year is not.
    const QFileInfo file(programFile);
    const QDateTime written = file.lastModified();
    if (!file.isFile() || !written.isValid()) {
        return {};
    }
    const QDate day = written.toLocalTime().date();
    return QString::asprintf("%02d.%02d.%d", day.day(), day.month(), day.year());
}

void TForm_About::Button1Click() {
    done(kModalResultOk);
}

void TForm_About::reject() {
    // Esc arrives through reject; ending with the OK result gives the caller the same answer for
    // both ways out.
    done(kModalResultOk);
}

void TForm_About::Label_URLClick() {
    gui::OpenOnDesktop(QUrl(Label_URL->text()));
}

void TForm_About::Label_MailClick() {
    // The label shows the bare address, so the mailto: scheme is added here before the desktop
    // opens it.
    gui::OpenOnDesktop(QUrl("mailto:" + Label_Mail->text()));
}

bool TForm_About::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on one of the two link labels is consumed. All other events,
    // including other buttons on those labels, go to QDialog.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label_URL) {
            Label_URLClick();
            return true;
        }
        if (watched == Label_Mail) {
            Label_MailClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kt41::dialogs
