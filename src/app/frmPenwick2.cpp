#include "app/frmPenwick2.h"

#include "app/AppIcon.h"
#include "app/FocusHook.h"
#include "app/InkwellDocumentEditor.h"
#include "app/frmAbout.h"
#include "components/base/Failure.h"
#include "components/editor/DiskChangeBar.h"
#include "components/editor/Inkwell.h"
#include "components/editor/StyleSheet.h"
#include "components/editor/Tabs.h"
#include "components/journal/JournalBook.h"
#include "components/model/CodeContainers.h"
#include "components/model/StyleRules.h"
#include "php/ErrorsPane.h"
#include "php/PhpFunctionHelp.h"
#include "php/SyntaxCheckRunner.h"
#include "platform/Guarded.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>

#include <chrono>

namespace {
constexpr float kInitialWidth = 11880;
constexpr float kInitialHeight = 8265;
constexpr float kStatusHeight = 375;
constexpr float kTabsHeight = 375;
}  // namespace

frmPenwick2::frmPenwick2(Platform& platform, const AppEnvironment& environment, FileLinkServices links,
                         QWidget* parent)
    : QMainWindow(parent), mPlatform(platform), mEnvironment(environment), mLinkServices(std::move(links)) {
    setWindowTitle(QStringLiteral("Penwick"));
    setWindowIcon(AppIcon::Make());
    CreateControls();
    ConnectEvents();
    Initialize();
    // Once the tab set is there: the pane and the commands work on it.
    mErrorsPane = std::make_unique<ErrorsPane>(
        ErrorsPane::Parts{&mPlatform, this, mInkwell, mTabs.get(), [this] { return NewFileLink(); }});
    mSyntaxChecks = std::make_unique<SyntaxCheckRunner>(
        SyntaxCheckRunner::Parts{mTabs.get(), mInkwell, this, mEnvironment.phpLintCommand,
                                 [this](const QString& said) { SetStatusText(said); }});
    mCodeLibraryPlaces = LibraryPlaces::ForProgram(mEnvironment.ExecutableFolder(),
                                                   mEnvironment.WritableFolder(), mEnvironment.programFolder);
    const CommandContext context{.platform = mPlatform,
                                 .window = this,
                                 .editor = mInkwell,
                                 .tabs = mTabs.get(),
                                 .shown = this,
                                 .errorsPane = mErrorsPane.get(),
                                 .phpFunctions = mPhpFunctions.get(),
                                 .codeLibrary = &mCodeLibraryPlaces};
    mCommands = std::make_unique<CommandTable>(context, CommandRows());
    mCommands->Install(*this);
    resize(Px(kInitialWidth), Px(kInitialHeight));
    LoadRecent();
    RestoreWindowPlace();
}

frmPenwick2::~frmPenwick2() {
    Unload();
}

void frmPenwick2::CreateControls() {
    mClientArea = new QWidget(this);
    mClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(mClientArea);
    mTabsStrip = new ::Tabs(mClientArea);
    mTabsStrip->setObjectName(QStringLiteral("Tabs1"));
    mTabsStrip->setGeometry(Px(480), Px(240), Px(8895), Px(kTabsHeight));
    mTabsStrip->setVisible(false);
    mInkwell = new Inkwell(mPlatform, mClientArea);
    mInkwell->setObjectName(QStringLiteral("Inkwell1"));
    mInkwell->setGeometry(Px(960), Px(1800), Px(9255), Px(6855));
    mInkwell->setVisible(false);
    mDocumentEditor = std::make_unique<InkwellDocumentEditor>(*mInkwell);
    mStatusText = new QLabel(this);
    mStatusText->setObjectName(QStringLiteral("StatusBar1"));
    mStatusText->setTextFormat(Qt::PlainText);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(mStatusText, 1);
    statusBar()->setFixedHeight(Px(kStatusHeight));
}

void frmPenwick2::ConnectEvents() {
    // The strip and the editor fill arguments by reference, so their signals are answered at once.
    connect(mTabsStrip, &::Tabs::TabSelected, this,
            [this](int t) { Guarded([=, this] { Tabs1_TabSelected(t); }); });
    connect(mTabsStrip, &::Tabs::TabCloseRequested, this,
            [this](int t) { Guarded([=, this] { Tabs1_TabCloseRequested(t); }); });
    connect(mTabsStrip, &::Tabs::TabCaptionNeeded, this, &frmPenwick2::Tabs1_TabCaptionNeeded,
            Qt::DirectConnection);
    connect(mTabsStrip, &::Tabs::TabModifiedQuery, this, &frmPenwick2::Tabs1_TabModifiedQuery,
            Qt::DirectConnection);
    connect(mInkwell, &Inkwell::TextChanged, this, [this] { Guarded([this] { Inkwell1_TextChanged(); }); });
    connect(mInkwell->DiskBar(), &DiskChangeBar::ReloadChosen, this,
            [this] { Guarded([this] { DiskBar_Reload(); }); });
    connect(mInkwell->DiskBar(), &DiskChangeBar::KeepMineChosen, this,
            [this] { Guarded([this] { DiskBar_KeepMine(); }); });
    connect(mInkwell, &Inkwell::DataDropped, this, [this](const QMimeData* data, int, int, int, int, int) {
        Guarded([=, this] { Inkwell1_DataDropped(data); });
    });
    connect(mInkwell, &Inkwell::SimStart, this, [this] { Guarded([this] { Inkwell1_SimStart(); }); });
    mPhpFunctions = std::make_unique<PhpFunctionHelp>(PhpFunctionHelp::Parts{
        &mPlatform, this, mInkwell, mEnvironment.WritableFolder(), mEnvironment.phpManualSite,
        [this](const QString& said) { SetStatusText(said); }});
    // Once the pane's click is done: opening a file gives the pane another tab's rows.
    connect(
        mInkwell, &Inkwell::ErrorFileLinkClicked, this,
        [this](const QString& path, qint64 line) { Guarded([&] { OpenErrorRowFile(path, line); }); },
        Qt::QueuedConnection);
}

void frmPenwick2::Guarded(const std::function<void()>& handler) {
    ::Guarded(mPlatform, this, handler);
}

void frmPenwick2::Initialize() {
    mCodeContainers = std::make_unique<CodeContainers>();
    mStyleSheet = std::make_unique<StyleSheet>();
    mAccentColor = RGB(100, 100, 100);
    const std::string stylePath = mEnvironment.StyleFile().toStdString();
    if (mStyleSheet->FileExists(stylePath, "")) {
        mCodeContainers->StyleText().LoadFromFile(stylePath);
        mCodeContainers->ParseClock().StartTime = std::chrono::system_clock::now();
        mCodeContainers->StyleParser().Parse(mCodeContainers->StyleText());
        mCodeContainers->ParseClock().EndTime = std::chrono::system_clock::now();
        // Start-up never stops for a bad rule; the user learns of it without a box in the way.
        for (const std::string& problem : mCodeContainers->StyleParser().Problems())
            qWarning().noquote() << "AppStyles.css" << QString::fromStdString(problem);
    }
    OpenJournal();
    TabServices services;
    services.platform = &mPlatform;
    services.window = this;
    services.containers = mCodeContainers.get();
    services.styles = mStyleSheet.get();
    services.journal = mJournal.get();
    services.editor = mDocumentEditor.get();
    services.newLink = [this] { return NewFileLink(); };
    mTabs = std::make_unique<TabSet>(services);
    ConnectTabSet();
    AddTab();
    // Unsaved text left by a Penwick that no longer runs comes back once the window is up.
    if (mJournal)
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { RecoverJournals(); }); }, Qt::QueuedConnection);
    else if (!mJournalProblem.isEmpty())
        SetStatusText(mJournalProblem);
}

void frmPenwick2::Load() {
    if (mLoaded) return;
    mLoaded = true;
    mFocusHook =
        std::make_unique<FocusHook>(this, mInkwell, mEnvironment.programFile, mEnvironment.developmentHost);
    mFocusHook->InstallFocusHook();
}

void frmPenwick2::Unload() {
    if (mUnloaded) return;
    mUnloaded = true;
    // The views let their editor buffers go while the editor is still there.
    if (mInkwell) {
        mInkwell->DetachView();
        mInkwell->SetCurrentView(nullptr);
    }
    if (mTabs) {
        for (int32_t n = 1; n <= mTabs->Count(); ++n)
            if (const auto& text = mTabs->Document(n).Text(); text && text->View()) text->View()->Release();
        // Tabs that still have journals keep them on disk, for the next start to recover.
        mTabs->Clear();
    }
    mJournal.reset();
    mCodeContainers.reset();
    mStyleSheet.reset();
    if (mFocusHook) mFocusHook->RemoveFocusHook();
    mFocusHook.reset();
}

void frmPenwick2::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!mShownOnce) {
        mShownOnce = true;
        // The initial size is the window's outer size, its frame included; the size of the last run
        // wins over it.
        const QSize frame = frameGeometry().size() - size();
        if (!mPlaceRestored) resize(Px(kInitialWidth) - frame.width(), Px(kInitialHeight) - frame.height());
    }
    Form_Resize();
}

void frmPenwick2::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back from another program, which may have changed the file shown. Looked at once the activation is
    // done, so that a reload's progress window does not come up in the middle of it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { NoticeDiskChangeOnReturn(); }); }, Qt::QueuedConnection);
}

void frmPenwick2::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmPenwick2::Form_Resize() {
    if (!mTabsStrip || !mInkwell) return;
    try {
        MainLayoutInput in;
        in.windowWidth = Twips(frameGeometry().width());
        in.windowHeight = Twips(frameGeometry().height());
        in.statusHeight = kStatusHeight;
        in.tabsHeight = kTabsHeight;
        mLastLayout = MainLayout::Compute(in);
        const MainLayout& l = mLastLayout;
        mTabsStrip->setGeometry(Px(l.tabsLeft), Px(l.tabsTop), Px(l.tabsWidth), Px(kTabsHeight));
        mTabsStrip->Refresh();
        mInkwell->SetHoldRedraw(true);
        mInkwell->setGeometry(Px(l.inkLeft), Px(l.inkTop), Px(l.inkWidth), Px(l.inkHeight));
        mInkwell->SetHoldRedraw(false);
        mInkwell->Redraw();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

void frmPenwick2::mousePressEvent(QMouseEvent* event) {
    // Only clicks on the bare window area arrive here; the controls take their own.
    QMainWindow::mousePressEvent(event);
    Guarded([this] { mInkwell->FormClicked(); });
}

std::shared_ptr<FileLink> frmPenwick2::NewFileLink() {
    return std::make_shared<FileLink>(mPlatform, this, mLinkServices);
}

size_t frmPenwick2::SyntaxChecksRunning() const {
    return mSyntaxChecks->Running();
}

ErrorLogWatch* frmPenwick2::ErrorWatch() const {
    return &mErrorsPane->Watch();
}

QString frmPenwick2::StatusText() const {
    return mStatusText->text();
}

void frmPenwick2::SetStatusText(const QString& text) {
    mStatusText->setText(text);
}

void frmPenwick2::closeEvent(QCloseEvent* event) {
    // A changed tab is never thrown away without asking, and Cancel at any question keeps Penwick open.
    bool mayClose = false;
    const int32_t inFront = CurrentTab();
    Guarded([&] { mayClose = mTabs->AskToSaveChanged(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Answered: what the window shows is kept for the next start, the tabs go without a second question,
    // and what was not saved was meant to go.
    Guarded([this, inFront] {
        SaveSession(inFront);
        SaveWindowPlace();
    });
    for (int32_t n = 1; n <= mTabs->Count(); ++n)
        mTabs->Document(n).Discard();
    Unload();
    event->accept();
}

void frmPenwick2::ShowAbout() {
    frmAbout about(this);
    about.exec();
}

void frmPenwick2::Inkwell1_SimStart() {
    mPlatform.MsgBox(this, QStringLiteral("SimStart"), MsgButtons::OK, MsgIcon::None, Platform::AppTitle());
}
