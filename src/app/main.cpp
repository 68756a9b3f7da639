// Penwick starts with its main window, and opens the files its command line names. When a Penwick already
// runs on this desktop, a start with files hands them to that one instead and ends.
#include "app/AppEnvironment.h"
#include "app/InstanceChannel.h"
#include "app/frmPenwick2.h"
#include "components/filelink/QtLinkServices.h"
#include "components/launch/CommandLine.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

#define PENWICK_TEXT(x) #x
#define PENWICK_NUMBER(x) PENWICK_TEXT(x)
const char* const kVersion = "Penwick " PENWICK_NUMBER(PENWICK_VERSION_MAJOR) "." PENWICK_NUMBER(
    PENWICK_VERSION_MINOR) "." PENWICK_NUMBER(PENWICK_VERSION_PATCH) "\n";

CommandLine ReadCommandLine(int argc, char** argv) {
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).string();
    return CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), here);
}

// Answers the exit code when this start ends here: help, the version, a mistake, or files handed over.
std::optional<int> Answered(const CommandLine& line, int argc, char** argv) {
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(kVersion, stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "penwick: %s\nTry 'penwick --help'.\n", line.error.c_str());
        return 2;
    case CommandLine::Action::Open:
        break;
    }
    if (line.targets.empty() || line.newWindow) return std::nullopt;
    // No display is needed to hand files over, so no window system is loaded for it.
    QCoreApplication core(argc, argv);
    std::string why;
    switch (InstanceChannel::HandOver(line.targets, why)) {
    case InstanceChannel::Handed::Done:
        return 0;
    case InstanceChannel::Handed::Refused:
        std::fprintf(stderr, "penwick: %s\n", why.c_str());
        return 1;
    case InstanceChannel::Handed::NoneRunning:
        break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (const std::optional<int> code = Answered(line, argc, argv)) return *code;

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Penwick"));
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    QtPlatform platform;
    QtLinkServices links(platform);
    auto* window = new frmPenwick2(platform, AppEnvironment::FromApplication(), links.Services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Later starts on this desktop hand their files to this window while it is open.
    InstanceChannel channel;
    channel.Serve([window](const std::vector<LaunchTarget>& targets) { window->OpenTargets(targets); });
    // Without it (an open Code Library keeps the program running), a later start opens a window of its own.
    QObject::connect(window, &QObject::destroyed, &channel, &InstanceChannel::Stop);
    window->show();
    // Once the window is up, after the unsaved text it brings back: the files asked for, or else the tabs
    // of the last clean Exit.
    if (!line.targets.empty())
        QTimer::singleShot(0, window, [window, targets = line.targets] { window->OpenTargets(targets); });
    else
        window->RestoreLastSession();
    // The program ends when its last window has closed, so an open Code Library outlives the main window.
    return app.exec();
}
