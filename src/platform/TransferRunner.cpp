#include "platform/TransferRunner.h"

#include "components/base/Failure.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace {
// What the worker tells the window thread, and back.
struct Transfer {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> cancelled{false};
};

// The modal window that shows how far the work is and offers Cancel. Escape and the close box cancel
// too; the window stays until the work has stopped, so nobody thinks it is over while it is not.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(const QString& label, Transfer& transfer, QWidget* owner)
        : QDialog(owner), mLabel(label), mTransfer(transfer) {
        setObjectName(QStringLiteral("transferProgress"));
        // It carries the program's title like every box; the role tells it from a question on the desktop.
        setWindowRole(QStringLiteral("transferProgress"));
        setWindowTitle(Platform::AppTitle());
        setWindowModality(Qt::ApplicationModal);
        setMinimumWidth(420);
        mText = new QLabel(this);
        mText->setTextFormat(Qt::PlainText);  // the label names a server's file, which may look like markup
        mText->setWordWrap(true);
        mBar = new QProgressBar(this);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        mCancel = buttons->button(QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { Cancel(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(mText);
        layout->addWidget(mBar);
        layout->addWidget(buttons);
        Update();
    }

    void Update() {
        const uint64_t done = mTransfer.done, total = mTransfer.total;
        QString bytes;
        if (total > 0)
            bytes = QStringLiteral("%1 of %2")
                        .arg(TransferRunner::SizeText(done), TransferRunner::SizeText(total));
        else if (done > 0)
            bytes = TransferRunner::SizeText(done);
        mText->setText(bytes.isEmpty() ? mLabel : mLabel + QLatin1Char('\n') + bytes);
        // Without a total the bar just shows that something is going on.
        mBar->setRange(0, total > 0 ? 1000 : 0);
        if (total > 0) mBar->setValue(static_cast<int>(std::min<uint64_t>(done, total) * 1000 / total));
    }

    void reject() override { Cancel(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        Cancel();
        event->ignore();
    }

private:
    void Cancel() {
        mTransfer.cancelled = true;
        mCancel->setEnabled(false);
        mCancel->setText(QStringLiteral("Cancelling…"));
    }

    QString mLabel;
    Transfer& mTransfer;
    QLabel* mText;
    QProgressBar* mBar;
    QPushButton* mCancel;
};

// Keeps mouse, keys and the close box from the windows that were open when the work began, so nothing
// the user does there runs in the middle of it; windows opened since then (the progress window, a
// question about a host key) work as usual.
class InputBlocker : public QObject {
public:
    InputBlocker() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) mBlocked.emplace_back(w);
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool IsBlocked(const QWidget* window) const {
        for (const QPointer<QWidget>& w : mBlocked)
            if (w == window) return true;
        return false;
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event)) return false;
        const QWidget* widget = WidgetOf(receiver);
        if (widget && !IsBlocked(widget->window())) return false;
        // Both mean "handled here": a ShortcutOverride taken is no shortcut, a Close ignored stays open.
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }

private:
    static bool IsUserInput(const QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            return event->spontaneous();
        default:
            return false;
        }
    }

    // On a real display every mouse and key event goes first to the native window (a QWindow, no widget
    // and no parent) and only then to the widget under it: the window's own top-level widget answers for
    // it. Shortcut objects and actions are not widgets either; the widget they belong to says which window.
    static const QWidget* WidgetOf(const QObject* object) {
        if (object && object->isWindowType()) return WidgetOfWindow(static_cast<const QWindow*>(object));
        for (; object; object = object->parent())
            if (object->isWidgetType()) return static_cast<const QWidget*>(object);
        return nullptr;
    }

    static const QWidget* WidgetOfWindow(const QWindow* window) {
        while (window->parent())
            window = window->parent();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w;
        return nullptr;
    }

    std::vector<QPointer<QWidget>> mBlocked;
};

// Brings up the progress window once the work has taken a moment, and keeps it up to date.
class ProgressWatch {
public:
    ProgressWatch(QWidget* owner, const QString& label, Transfer& transfer, const InputBlocker& blocker)
        : mOwner(owner), mLabel(label), mTransfer(transfer), mBlocker(blocker) {
        mTick.setInterval(100);
        QObject::connect(&mTick, &QTimer::timeout, [this] { Tick(); });
        QTimer::singleShot(TransferRunner::kProgressDelayMs, &mTick, [this] { mTick.start(); });
    }
    // The window belongs to its owner too, which may have gone meanwhile.
    ~ProgressWatch() { delete mWindow.data(); }

private:
    void Tick() {
        if (mWindow) {
            mWindow->Update();
        } else if (!QuestionOpen()) {
            mWindow = new ProgressWindow(mLabel, mTransfer, mOwner);
            mWindow->show();
        }
    }

    // A window the work opened (a question) must not end up under a modal progress window.
    bool QuestionOpen() const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && !mBlocker.IsBlocked(modal);
    }

    QPointer<QWidget> mOwner;
    QString mLabel;
    Transfer& mTransfer;
    const InputBlocker& mBlocker;
    QTimer mTick;
    QPointer<ProgressWindow> mWindow;
};

// Work that gave up after Cancel gave up because of it: the caller learns so, to undo nothing and say
// nothing more.
[[noreturn]] void RaiseCancelled(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& stopped) {
        throw Cancelled(stopped.what());
    }
}
}  // namespace

void TransferRunner::Run(QWidget* owner, const QString& label, const Work& work) {
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        work([](uint64_t, uint64_t) { return true; });
        return;
    }
    Transfer transfer;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work([&transfer](uint64_t done, uint64_t total) {
                transfer.done = done;
                transfer.total = total;
                return !transfer.cancelled.load();
            });
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    {
        InputBlocker blocker;
        ProgressWatch watch(owner, label, transfer, blocker);
        worker->start();
        loop.exec();
    }
    worker->wait();  // the loop may also end because the program is quitting
    if (failure && transfer.cancelled) RaiseCancelled(failure);
    if (failure) std::rethrow_exception(failure);
}

QString TransferRunner::SizeText(uint64_t bytes) {
    if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    for (; size >= 1024 && unit < 3; ++unit)
        size /= 1024;
    return QStringLiteral("%1 %2").arg(QString::number(size, 'f', 1), QLatin1String(units[unit]));
}
