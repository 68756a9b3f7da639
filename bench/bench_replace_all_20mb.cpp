// Replace All in the Find and Replace bar over a 20 MB file of 200,000 lines, half of which hold the word
// looked for: 100,000 replacements, from the click until the tab's document holds the new text, in
// Penwick's window (offscreen) with the runner the program gives it. Once for a plain word, once for a
// regular expression whose replacement takes a group of each match; each beside sed doing the same to
// the same file. One Ctrl+Z takes a round back before the next.
#include "BenchReport.h"
#include "BenchWindow.h"

#include "components/editor/ReplaceBar.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kLines = 200'000;

std::string SampleFile() {
    const std::string path = bench::CacheFolder() + "/replace-20mb-100k-matches.txt";
    std::string text;
    text.reserve(21u << 20);
    char line[128];
    for (int n = 0; n < kLines; ++n) {
        std::snprintf(line, sizeof line,
                      n % 2 ? "row %07d: nothing to change on this line, only words that nobody looks for, "
                              "in a table row of the page\n"
                            : "row %07d: the price of this item is shown in the table below, with its tax "
                              "and its total, for the order\n",
                      n);
        text += line;
    }
    bench::WriteWhole(path, text);
    return path;
}

double Sed(const std::string& script, const std::string& path) {
    const std::string command = "sed -E '" + script + "' '" + path + "' >/dev/null";
    return bench::TimeMs(kRounds, [&] { (void)std::system(command.c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string path = SampleFile();
    const size_t bytes = bench::ReadWhole(path).size();  // both sides from the page cache
    QApplication app(argc, argv);

    bench::BenchWindow w;
    if (!w.OpenInNewTab(path, bytes)) {
        std::fprintf(stderr, "replace_all_20mb: the tab does not show the whole file\n");
        return 1;
    }
    frmPenwick2& window = w.Window();
    const std::string original(w.EditorBytes());
    window.Commands().Run("replace");
    ReplaceBar& bar = *window.Inkwell1()->Replacer();

    const auto replaceAll = [&](const char* find, const char* replacement, bool regex) {
        bar.FindField()->setText(QString::fromLatin1(find));
        bar.ReplaceField()->setText(QString::fromLatin1(replacement));
        bar.RegexBox()->setChecked(regex);
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            const double start = bench::NowMs();
            bar.ReplaceAll();
            QCoreApplication::processEvents();  // the tab's document takes the edits
            times.push_back(bench::NowMs() - start);
            if (bar.Status() != QStringLiteral("Replaced %1").arg(kLines / 2))
                std::fprintf(stderr, "replace_all_20mb: Replace All said \"%s\"\n", qPrintable(bar.Status()));
            w.Editor()->SendScintilla(QsciScintillaBase::SCI_UNDO);
            QCoreApplication::processEvents();
            if (w.EditorBytes() != original) std::fprintf(stderr, "replace_all_20mb: one undo fell short\n");
        }
        return bench::Median(times);
    };
    const double plain = replaceAll("price", "cost", false);
    const double regex = replaceAll("row (\\d+): the price", "line \\1: the cost", true);

    bench::Report("replace_all_20mb", plain, "ms", "sed -E", Sed("s/price/cost/g", path), "ms", 10);
    bench::Report("replace_all_20mb_regex", regex, "ms", "sed -E",
                  Sed("s/row ([0-9]+): the price/line \\1: the cost/g", path), "ms", 10);
    return 0;
}
