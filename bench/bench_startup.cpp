// Start-up: from starting the process to the main window's first complete paint, each time in a fresh
// process, beside a minimal Qt window (a main window with a plain text editor) started the same way from
// this same program, so both pay the same loading of Qt. A user should see Penwick in under 300 ms.
#include "BenchChild.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 7;

// Watches every widget of one window; when the first paint of it has started, waits until the event
// loop is free again (the whole frame has been painted), prints the wall-clock time and ends the process.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(std::function<std::string()> check) : mCheck(std::move(check)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(10'000, [] { std::_Exit(2); });  // never painted: no figure rather than a hang
    }
    void Watch(QWidget* window) { mWindow = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !mPainting && mWindow && widget &&
            widget->window() == mWindow) {
            mPainting = true;
            QTimer::singleShot(0, [this] { Finish(); });
        }
        return false;
    }

private:
    void Finish() {
        std::printf("%.3f %s\n", bench::RealTimeMs(), mCheck().c_str());
        std::fflush(stdout);
        std::_Exit(0);  // what happens after the first frame is not start-up
    }

    std::function<std::string()> mCheck;
    QWidget* mWindow = nullptr;
    bool mPainting = false;
};

// Penwick as its main() starts it, with the sample style file in its folder.
int ChildPenwick(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Penwick"));
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    frmPenwick2* window = nullptr;
    FirstFrame frame(
        [&] { return window->TabCount() == 1 && window->Inkwell1()->isVisible() ? "ok" : "no-tab"; });
    QtPlatform platform;
    window = new frmPenwick2(platform, bench::Environment(false));
    window->setAttribute(Qt::WA_DeleteOnClose);
    frame.Watch(window);
    window->show();
    return app.exec();
}

// The least a Qt text editor can do, at Penwick's first size.
int ChildBaseline(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow* window = nullptr;
    FirstFrame frame([&] { return window->isVisible() ? "ok" : "hidden"; });
    window = new QMainWindow;
    window->setCentralWidget(new QPlainTextEdit(window));
    window->resize(792, 551);
    frame.Watch(window);
    window->show();
    return app.exec();
}

// Milliseconds from starting the process with argument to its first frame; negative when it failed.
double StartUp(const std::string& argument) {
    double started = 0;
    const std::string printed = bench::RunSelf({argument}, &started);
    double painted = 0;
    char check[16] = {};
    if (std::sscanf(printed.c_str(), "%lf %15s", &painted, check) != 2 || std::string(check) != "ok") {
        std::fprintf(stderr, "startup: %s did not paint its window (%s)\n", argument.c_str(),
                     printed.c_str());
        return -1;
    }
    return painted - started;
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    if (argc == 2 && std::string(argv[1]) == "--child-startup") return ChildPenwick(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--child-baseline") return ChildBaseline(argc, argv);

    bench::ProgramFolder();
    // One untimed start of each puts the libraries in the page cache; then they take turns.
    if (StartUp("--child-startup") < 0 || StartUp("--child-baseline") < 0) return 1;
    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(StartUp("--child-startup"));
        reference.push_back(StartUp("--child-baseline"));
        if (ours.back() < 0 || reference.back() < 0) return 1;
    }
    bench::ReportAbsolute("startup", bench::Median(ours), "ms", "minimal-qt-window", bench::Median(reference),
                          "ms", 300);
    return 0;
}
