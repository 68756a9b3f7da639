// Find Next (F3) from the top of the 100 MB, 1.6-million-line file, in Penwick's window (offscreen) with
// the runner the program gives it, for a word the file does not hold (until Find says so) and for the
// word on its last line (until Find has selected it); beside grep -F -i -c of the same word on the file,
// which also reads it all without regard to case. Meanwhile a timer asks the editor to repaint every
// 10 ms, and the longest time the window went without a paint during any of the finds is the third
// figure: a window that goes longer looks frozen.
#include "BenchReport.h"
#include "BenchWindow.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kRepaintMs = 10;
constexpr const char* kMissingWord = "Marmalade";  // in no line of the sample

// Qt's dialogs, except that "Cannot find" is noted rather than shown: nobody is there to close it.
class NotingPlatform : public QtPlatform {
public:
    MsgAnswer MsgBox(QWidget*, const QString& text, MsgButtons, MsgIcon, const QString&) override {
        said = text;
        saidAt = bench::NowMs();
        return MsgAnswer::OK;
    }
    QString said;
    double saidAt = 0;
};

// The times at which a widget painted.
class PaintTimes : public QObject {
public:
    explicit PaintTimes(QWidget* widget) { widget->installEventFilter(this); }
    // The longest time without a paint between start and end.
    double LongestGap(double start, double end) const {
        double last = start, longest = 0;
        for (const double at : mTimes) {
            if (at < start || at > end) continue;
            longest = std::max(longest, at - last);
            last = at;
        }
        return std::max(longest, end - last);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) mTimes.push_back(bench::NowMs());
        return false;
    }

private:
    std::vector<double> mTimes;
};

double Grep(const std::string& word, const std::string& path) {
    const std::string command = "grep -F -i -c '" + word + "' '" + path + "' >/dev/null";
    return bench::TimeMs(kRounds, [&] { (void)std::system(command.c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string path = bench::UserSampleFile();
    QApplication app(argc, argv);
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both sides from the page cache

    NotingPlatform platform;
    bench::BenchWindow w({}, &platform);
    if (!w.OpenInNewTab(path, bench::kBigFileBytes)) {
        std::fprintf(stderr, "find_100mb: the tab does not show the whole file\n");
        return 1;
    }
    QsciScintilla* editor = w.Editor();
    PaintTimes paints(editor->viewport());
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { editor->viewport()->update(); });
    repaint.start(kRepaintMs);

    double longestGap = 0;
    // Milliseconds of one Find Next from the top of the file until it has shown its answer.
    const auto find = [&](const char* word, bool found) {
        w.Window().Inkwell1()->SetSearchText(QString::fromLatin1(word));
        return bench::TimeMs(kRounds, [&] {
            editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
            platform.said.clear();
            const double start = bench::NowMs();
            w.Window().Commands().Run("find-next");
            const double end = found ? bench::NowMs() : platform.saidAt;
            longestGap = std::max(longestGap, paints.LongestGap(start, end));
            const long line =
                editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                      editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
            if (found ? line != w.EditorLines() - 2 : platform.said.isEmpty())
                std::fprintf(stderr, "find_100mb: Find did not answer as it should for %s\n", word);
        });
    };
    const double missing = find(kMissingWord, false);
    const double lastLine = find(bench::kLastLineWord, true);
    repaint.stop();

    bench::Report("find_100mb_missing", missing, "ms", "grep -F -i -c", Grep(kMissingWord, path), "ms", 3);
    bench::Report("find_100mb_last_line", lastLine, "ms", "grep -F -i -c", Grep(bench::kLastLineWord, path),
                  "ms", 3);
    bench::ReportAbsolute("find_100mb_repaint_gap", longestGap, "ms", "repaint-asked-every", kRepaintMs, "ms",
                          100);
    return 0;
}
