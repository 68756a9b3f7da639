// Switching tabs in a window with 200 open PHP files of about 20 KB, chosen at random as the strip
// reports them, beside switching back and forth between two tabs of the same window. A switch is done
// when the event loop has painted the new tab; it should take less than 5 ms.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTabs = 200;
constexpr int kSwitches = 400;

// The first line names the tab, so a switch can be checked to show the right file.
std::string FirstLine(int tab) {
    return "<?php // tab " + std::to_string(tab);
}

std::string TabFile(int tab) {
    const size_t bytes = 20'000 + static_cast<size_t>(tab) * 37;  // no two alike, not even in size
    return bench::CachedSampleFile("tab-" + std::to_string(tab) + ".php", bytes, bytes / 70, 1000 + tab,
                                   FirstLine(tab));
}

// Opens every file in a tab of its own, as a user with a whole site open has done.
bool OpenTabs(bench::BenchWindow& w) {
    for (int tab = 1; tab <= kTabs; ++tab) {
        if (tab > 1) w.Window().Commands().Run("new-tab");
        if (w.Window().TabCount() != tab || !w.GiveTabFile(tab, TabFile(tab))) return false;
        w.Paint();
    }
    return true;
}

// Says what is wrong when the editor does not show tab's file after switching to it.
bool Shows(bench::BenchWindow& w, int tab) {
    const std::string first = FirstLine(tab) + "\n";
    const bool right = w.Window().CurrentTab() == tab &&
                       size_t(w.EditorLength()) == w.Window().Tabs().Document(tab).Text()->Content().Size() &&
                       w.Editor()->text(0).toStdString() == first;
    if (!right) std::fprintf(stderr, "tab_switch: switching to tab %d does not show its file\n", tab);
    return right;
}

// Milliseconds of each switch to the tabs in order, from the strip's signal until the new tab is
// painted; nothing when a switch shows the wrong text.
std::vector<double> TimeSwitches(bench::BenchWindow& w, const std::vector<int>& order) {
    std::vector<double> times;
    for (const int tab : order) {
        const int paints = w.Paints();
        const double start = bench::NowMs();
        emit w.Window().Tabs1()->TabSelected(tab);
        w.Paint();
        times.push_back(bench::NowMs() - start);
        if (w.Paints() == paints || !Shows(w, tab)) return {};
    }
    return times;
}

std::vector<int> RandomTabs() {
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> pick(1, kTabs);
    std::vector<int> order;
    int last = 0;
    while (order.size() < kSwitches) {
        const int tab = pick(random);
        if (tab != last) order.push_back(last = tab);
    }
    return order;
}

std::vector<int> TwoTabs() {
    std::vector<int> order;
    for (int n = 0; n < kSwitches; ++n)
        order.push_back(n % 2 ? 1 : 2);
    return order;
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    bench::BenchWindow w;
    if (!OpenTabs(w)) {
        std::fprintf(stderr, "tab_switch: the %d tabs could not be opened\n", kTabs);
        return 1;
    }
    // Interleaved halves, so that a slow moment of the machine does not land on one side only.
    std::vector<double> ours, reference;
    const std::vector<int> random = RandomTabs(), two = TwoTabs();
    for (int half = 0; half < 2; ++half) {
        const auto middle = [](const std::vector<int>& v, int h) {
            return std::vector<int>(v.begin() + h * v.size() / 2, v.begin() + (h + 1) * v.size() / 2);
        };
        const std::vector<double> r = TimeSwitches(w, middle(two, half));
        const std::vector<double> o = TimeSwitches(w, middle(random, half));
        if (r.empty() || o.empty()) return 1;
        reference.insert(reference.end(), r.begin(), r.end());
        ours.insert(ours.end(), o.begin(), o.end());
    }
    bench::ReportAbsolute("tab_switch", bench::Median(ours), "ms/switch", "two-tabs",
                          bench::Median(reference), "ms/switch", 5, "(200 tabs of ~20 KB)");
    return 0;
}
