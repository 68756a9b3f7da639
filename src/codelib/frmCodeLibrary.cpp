// The Code Library window: its controls, where they sit, and which handler each event runs.
#include "codelib/frmCodeLibrary.h"

#include "codelib/PictureBox.h"
#include "codelib/TabbedDialog.h"
#include "components/data/DataEngine.h"
#include "platform/Guarded.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {

// Positions and sizes are in twips (1/1440 inch), as the window was designed.
constexpr float kTabStripHeight = 360;
constexpr float kLabelHeight = 255;

void SetRange(QScrollBar* bar, int max, int smallChange, int largeChange) {
    bar->setRange(0, max);
    bar->setSingleStep(smallChange);
    bar->setPageStep(largeChange);
}

QFont DesignFont(const char* family, qreal points) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    if (QLatin1String(family) == QLatin1String("Courier")) font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace

frmCodeLibrary::frmCodeLibrary(Platform& platform, const LibraryPlaces& places, std::function<QDate()> today,
                               QWidget* parent)
    : QWidget(parent), mPlatform(platform), mPlaces(places), mToday(std::move(today)) {
    if (!mToday) mToday = [] { return QDate::currentDate(); };
    CreateControls();
    ConnectEvents();
    Initialize();
    Guarded([this] { Load(); });
}

frmCodeLibrary::~frmCodeLibrary() {
    Unload();
}

void frmCodeLibrary::Place(QWidget* control, float left, float top, float width, float height) {
    control->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

template <class Control>
Control* frmCodeLibrary::Make(QWidget* parent, float left, float top, float width, float height) {
    auto* control = new Control(parent);
    Place(control, left, top, width, height);
    return control;
}

QLabel* frmCodeLibrary::MakeLabel(QWidget* parent, const QString& caption, float left, float top,
                                  float width) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    Place(label, left, top, width, kLabelHeight);
    return label;
}

// A frame whose caption sits on its top edge, so that its controls keep their designed places below it
// and a collapsed frame still shows its caption.
QGroupBox* frmCodeLibrary::MakeFrame(QWidget* parent, const QString& caption) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: "
                       "6px; padding: 0 2px; }"));
    return frame;
}

void frmCodeLibrary::CreateControls() {
    setObjectName(QStringLiteral("frmCodeLibrary"));
    setWindowTitle(QStringLiteral("Code Library"));
    // A fixed single border: a title and a close button, no minimize or maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(DesignFont("MS Sans Serif", 8.25));
    setFixedSize(Px(9705), Px(6900));
    SSTab1 = new TabbedDialog(this, Px(kTabStripHeight));
    Place(SSTab1, -15, 0, 9735, 6855);
    QWidget* search = SSTab1->AddTab(QStringLiteral("Search"));
    QWidget* modify = SSTab1->AddTab(QStringLiteral("Modify"));
    CreateIndexFrame(search);
    CreateEntryFrame(search);
    CreatePropertiesTab(modify);
}

void frmCodeLibrary::CreateIndexFrame(QWidget* page) {
    Frame1 = MakeFrame(page, QStringLiteral("Procedure Index"));
    Place(Frame1, 120, 600, 4215, 5895);
    lblAuthor = MakeLabel(Frame1, QStringLiteral("Author"), 240, 480, 1935);
    cboauthors = Make<QComboBox>(Frame1, 240, 720, 3735, 315);
    lblType = MakeLabel(Frame1, QStringLiteral("Type"), 240, 1200, 2175);
    cboSnippetTypes = Make<QComboBox>(Frame1, 240, 1440, 3735, 315);
    lblList = MakeLabel(Frame1, QStringLiteral("List"), 240, 2040, 2175);
    lstProcedures = Make<QListWidget>(Frame1, 240, 2280, 3735, 2790);
    lstProcedures->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdShow = Make<QPushButton>(Frame1, 240, 5280, 1455, 495);
    cmdShow->setText(QStringLiteral("&Show"));
    cmdAdd = Make<QPushButton>(Frame1, 3240, 5280, 735, 435);
    cmdAdd->setText(QStringLiteral("&Add"));
}

void frmCodeLibrary::CreateEntryFrame(QWidget* page) {
    Frame2 = MakeFrame(page, QStringLiteral("Library Entry"));
    Place(Frame2, 120, 960, 9495, 5775);
    Frame2->raise();
    pctcontainer = new PictureBox(Frame2, true);
    Place(pctcontainer, 120, 240, 8895, 4695);
    pctcontainer->setFont(DesignFont("MS Sans Serif", 8.25));
    pctOutput = new PictureBox(pctcontainer, false);
    pctOutput->setFont(DesignFont("Courier", 9.75));
    pctOutput->SetWidth(8655.0f / 1440.0f);
    pctOutput->SetHeight(4455.0f / 1440.0f);
    // The bars' ranges never change: a value is a share of how far the drawing overhangs the viewport.
    VScroll1 = Make<QScrollBar>(Frame2, 9000, 240, 255, 4695);
    SetRange(VScroll1, 2500, 200, 1000);
    HScroll1 = Make<QScrollBar>(Frame2, 120, 4920, 8895, 255);
    HScroll1->setOrientation(Qt::Horizontal);
    SetRange(HScroll1, 1000, 200, 600);
    cmdCpyToClpBrd = Make<QPushButton>(Frame2, 120, 5280, 1815, 375);
    cmdCpyToClpBrd->setText(QStringLiteral("&Copy to Clipboard"));
    cmdCpyToClpBrd->setFont(DesignFont("MS Sans Serif", 8.25));
}

void frmCodeLibrary::CreatePropertiesTab(QWidget* page) {
    fraProperties = Make<QWidget>(page, 120, 480, 9495, 6255);
    fraProperties->setVisible(false);
    SSTab2 = new TabbedDialog(fraProperties, Px(kTabStripHeight));
    Place(SSTab2, 0, 0, 9495, 5655);
    QWidget* index = SSTab2->AddTab(QStringLiteral("Index"));
    QWidget* code = SSTab2->AddTab(QStringLiteral("Code"));
    cmdUpdate = Make<QPushButton>(fraProperties, 8040, 5760, 1455, 495);
    cmdUpdate->setText(QStringLiteral("&Update"));
    QFont bold = cmdUpdate->font();
    bold.setBold(true);
    cmdUpdate->setFont(bold);
    cmdUpdate->setVisible(false);
    lblName = MakeLabel(index, QStringLiteral("Name"), 2760, 1200, 1935);
    txtName = Make<QLineEdit>(index, 2760, 1440, 4095, 285);
    lblDate = MakeLabel(index, QStringLiteral("Date"), 2760, 1920, 1935);
    txtDate = Make<QLineEdit>(index, 2760, 2160, 1815, 285);
    lblAuthor2 = MakeLabel(index, QStringLiteral("Author"), 2760, 2640, 1935);
    cboauthors2 = Make<QComboBox>(index, 2760, 2940, 3615, 360);
    cboauthors2->setFont(DesignFont("MS Sans Serif", 9.75));
    lblType2 = MakeLabel(index, QStringLiteral("Type"), 2760, 3720, 1935);
    cboSnippetTypes2 = Make<QComboBox>(index, 2760, 3960, 3615, 360);
    cboSnippetTypes2->setFont(DesignFont("MS Sans Serif", 9.75));
    txtWindow = new QPlainTextEdit(code);
    txtWindow->setFont(DesignFont("Courier", 9.75));
    txtWindow->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Place(txtWindow, 420, 360, 8655, 5295);
}

template <class Signal, class Sender>
void frmCodeLibrary::On(Sender* sender, Signal signal, void (frmCodeLibrary::*handler)()) {
    connect(sender, signal, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void frmCodeLibrary::ConnectEvents() {
    On(SSTab1, &TabbedDialog::Click, &frmCodeLibrary::SSTab1_Click);
    On(cboauthors, &QComboBox::currentIndexChanged, &frmCodeLibrary::cboauthors_Click);
    On(cboSnippetTypes, &QComboBox::currentIndexChanged, &frmCodeLibrary::cboSnippetTypes_Click);
    On(lstProcedures, &QListWidget::itemSelectionChanged, &frmCodeLibrary::lstProcedures_Click);
    On(lstProcedures, &QListWidget::itemDoubleClicked, &frmCodeLibrary::lstProcedures_DblClick);
    On(cmdShow, &QPushButton::clicked, &frmCodeLibrary::cmdShow_Click);
    On(cmdAdd, &QPushButton::clicked, &frmCodeLibrary::cmdAdd_Click);
    On(VScroll1, &QScrollBar::valueChanged, &frmCodeLibrary::VScroll1_Change);
    On(HScroll1, &QScrollBar::valueChanged, &frmCodeLibrary::HScroll1_Change);
    On(cmdCpyToClpBrd, &QPushButton::clicked, &frmCodeLibrary::cmdCpyToClpBrd_Click);
    connect(pctOutput, &PictureBox::KeyDown, this,
            [this](int key) { Guarded([=, this] { pctOutput_KeyDown(key); }); });
    lstProcedures->installEventFilter(this);
    Frame1->installEventFilter(this);
    ConnectEditingEvents();
}

void frmCodeLibrary::ConnectEditingEvents() {
    On(cmdUpdate, &QPushButton::clicked, &frmCodeLibrary::cmdUpdate_Click);
    // The name and the combos mark the tab changed even while it is being filled; the fill then clears
    // the mark at its end.
    On(txtName, &QLineEdit::textChanged, &frmCodeLibrary::ShowUpdate);
    On(cboauthors2, &QComboBox::currentIndexChanged, &frmCodeLibrary::ShowUpdate);
    On(cboSnippetTypes2, &QComboBox::currentIndexChanged, &frmCodeLibrary::ShowUpdate);
    auto unlessFilling = [this] {
        if (!mFilling) ShowUpdate();
    };
    connect(txtDate, &QLineEdit::textChanged, this, unlessFilling);
    connect(txtWindow, &QPlainTextEdit::textChanged, this, unlessFilling);
    txtName->installEventFilter(this);
}

bool frmCodeLibrary::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A character key, Enter included, shows the chosen snippet; the list then handles the key.
        if (watched == lstProcedures && !key->text().isEmpty()) Guarded([this] { lstProcedures_KeyPress(); });
        if (watched == txtName) Guarded([this, key] { txtName_KeyPress(key->key()); });
    }
    // A click on the index frame itself, not on one of its controls, brings the index back.
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!Frame1->childAt(mouse->position().toPoint())) Guarded([this] { Frame1_Click(); });
    }
    return QWidget::eventFilter(watched, event);
}

void frmCodeLibrary::Guarded(const std::function<void()>& handler) {
    ++mHandlersRunning;
    ::Guarded(mPlatform, this, handler);
    if (--mHandlersRunning == 0 && mClosed) deleteLater();
}

void frmCodeLibrary::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the screen when it first shows.
    if (mCentred) return;
    mCentred = true;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Changes not yet written are offered before the window goes; a write that fails keeps it open, so the
// edits are not lost. A closed window deletes itself, but only once none of its handlers is running:
// the animations and scroll bars let events in, and a close among them must not pull the window from
// under the handler.
void frmCodeLibrary::closeEvent(QCloseEvent* event) {
    bool close = true;
    Guarded([&] { close = OfferUpdate(); });
    if (!close) {
        event->ignore();
        return;
    }
    Unload();
    QWidget::closeEvent(event);
    mClosed = true;
    if (mHandlersRunning == 0) deleteLater();
}
