// Kills a typing Penwick with SIGKILL at random moments and checks, after every kill, that the next start
// brings back what was typed: the text of each tab must be exactly the text after some prefix of the
// keystrokes, holding every keystroke made more than a second before the kill, and the tab's file must
// not have been written.
//
//     typing_loop <folder> <kills>
//
// The typist is this program run as a child: a main window on the offscreen platform with a journal
// folder, a 50 MB local file in tab 1 and an untitled tab 2, typed into with real key events at random
// places, switching between the tabs. After each key it reports what the editor did (the edit, read off
// the editor itself) on its standard output; the loop stamps each report as it arrives. The checker is this
// program again, started on the same journal folder, which writes out the text of every tab it recovered.
#include "app/AppEnvironment.h"
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "components/text/TextBlock.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kDocumentBytes = 50u << 20;

fs::path DocumentPath(const fs::path& folder) {
    return folder / "site.log";
}
fs::path JournalPath(const fs::path& folder) {
    return folder / "journal";
}
fs::path RecoveredPath(const fs::path& folder, int tab) {
    return folder / ("recovered-" + std::to_string(tab));
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

AppEnvironment Environment(const fs::path& folder) {
    AppEnvironment environment;
    environment.programFolder = QString::fromStdString(folder.string());
    environment.programFile = QCoreApplication::applicationFilePath();
    environment.journalFolder = QString::fromStdString(JournalPath(folder).string());
    return environment;
}

// --- the typist ---

long Send(QsciScintilla* editor, unsigned int message, unsigned long w = 0, long l = 0) {
    return editor->SendScintilla(message, w, l);
}

// One key as the user presses it; then what the editor did, read off the editor: an insert at the caret
// or an erase before it.
void PressAndReport(frmPenwick2& window, std::mt19937& random) {
    QsciScintilla* editor = window.Inkwell1()->Editor();
    const int tab = window.CurrentTab();
    const long lengthBefore = Send(editor, QsciScintillaBase::SCI_GETLENGTH);
    const long caretBefore = Send(editor, QsciScintillaBase::SCI_GETCURRENTPOS);
    static const QStringList typed = {"a", "b", "x", " ", "$", ";", "{", "}", "é", "€", "ß", "z", "1"};
    const int pick = std::uniform_int_distribution<int>(0, 19)(random);
    if (pick < 3) {
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else if (pick < 5) {
        QTest::keyClick(editor, Qt::Key_Return);
    } else {
        // A key that types a character, as the keyboard sends it (é and € too, which QTest's ASCII
        // helpers cannot).
        const QString text = typed[pick % typed.size()];
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    QCoreApplication::processEvents();
    const long lengthAfter = Send(editor, QsciScintillaBase::SCI_GETLENGTH);
    const long caretAfter = Send(editor, QsciScintillaBase::SCI_GETCURRENTPOS);
    if (lengthAfter > lengthBefore) {
        const auto* bytes = reinterpret_cast<const char*>(
            Send(editor, QsciScintillaBase::SCI_GETRANGEPOINTER, caretBefore, lengthAfter - lengthBefore));
        std::printf("E %d %ld 0 %s\n", tab, caretBefore,
                    Hex({bytes, static_cast<size_t>(lengthAfter - lengthBefore)}).c_str());
    } else if (lengthAfter < lengthBefore) {
        std::printf("E %d %ld %ld -\n", tab, caretAfter, lengthBefore - lengthAfter);
    }
    std::fflush(stdout);
}

[[noreturn]] void Type(const fs::path& folder, unsigned seed) {
    QtPlatform platform;
    frmPenwick2 window(platform, Environment(folder));
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    FileInfo info;
    info.SetFullPath(DocumentPath(folder).string());
    window.Tabs().Document(1).File()->SetFileInfo(info);
    window.OpenIntoTab();
    window.Commands().Run("new-tab");
    QCoreApplication::processEvents();
    std::printf("R\n");
    std::fflush(stdout);
    std::mt19937 random(seed);
    for (;;) {
        // A burst of keys at one place, then a jump: to the other tab, or elsewhere in this one.
        const int target = std::uniform_int_distribution<int>(1, 2)(random);
        if (target != window.CurrentTab()) window.SwitchToTab(target);
        QsciScintilla* editor = window.Inkwell1()->Editor();
        const long length = Send(editor, QsciScintillaBase::SCI_GETLENGTH);
        const long at = std::uniform_int_distribution<long>(0, length)(random);
        Send(editor, QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at));
        const int keys = std::uniform_int_distribution<int>(3, 25)(random);
        for (int k = 0; k < keys; ++k) {
            PressAndReport(window, random);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 12)(random)));
        }
    }
}

// --- the checker ---

int Check(const fs::path& folder) {
    QtPlatform platform;
    frmPenwick2 window(platform, Environment(folder));
    window.show();
    QCoreApplication::processEvents();
    window.RecoverJournals();  // already done once the window was up; this finds nothing more
    std::ofstream list(folder / "recovered", std::ios::trunc);
    for (int n = 1; n <= window.TabCount(); ++n) {
        TabDocument& tab = window.Tabs().Document(n);
        if (!tab.IsChanged()) continue;
        // Tabs come back in the order their changes began: the file tells them apart.
        const FileInfo& file = tab.File()->GetFileInfo();
        list << n << ' ' << (file.NamesFile() ? file.FullPath() : std::string("-")) << '\n';
        WriteAll(RecoveredPath(folder, file.NamesFile() ? 1 : 2), tab.Text()->Content().Text());
    }
    return 0;
}

// --- the loop ---

struct Edit {
    size_t position;
    size_t erase;
    std::string text;
    Clock::time_point arrived;
};

struct Typist {
    pid_t pid = -1;
    int output = -1;
    std::string pending;
};

// The children's own messages (the platform's notes) go to a log in the folder, not among the loop's lines.
void QuietChild(const fs::path& folder) {
    const int log = open((folder / "children.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) dup2(log, STDERR_FILENO);
}

Typist StartTypist(const fs::path& folder, unsigned seed) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::_Exit(2);
    Typist typist;
    typist.pid = fork();
    if (typist.pid == 0) {
        QuietChild(folder);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "typing_loop", "--type", folder.c_str(), std::to_string(seed).c_str(),
              nullptr);
        std::_Exit(127);
    }
    close(pipeEnds[1]);
    typist.output = pipeEnds[0];
    return typist;
}

// Reads the typist's reports until the deadline (or until it has said it is ready, when readyOnly).
// Answers false when the typist ended by itself.
bool Read(Typist& typist, Clock::time_point until, std::vector<Edit> (&edits)[3], bool* ready) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return true;
        pollfd p{typist.output, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[65536];
        const ssize_t got = read(typist.output, buffer, sizeof buffer);
        if (got <= 0) return false;
        const auto now = Clock::now();
        typist.pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = typist.pending.find('\n')) != std::string::npos) {
            std::istringstream line(typist.pending.substr(0, end));
            typist.pending.erase(0, end + 1);
            std::string kind;
            line >> kind;
            if (kind == "R") {
                if (ready) *ready = true;
            } else if (kind == "E") {
                int tab = 0;
                Edit e;
                std::string hex;
                line >> tab >> e.position >> e.erase >> hex;
                if (hex != "-") e.text = Unhex(hex);
                e.arrived = now;
                if (tab == 1 || tab == 2) edits[tab].push_back(std::move(e));
            }
        }
        if (ready && *ready) return true;
    }
}

void Apply(TextBlock& text, const Edit& e) {
    if (e.erase > 0)
        text.Erase(e.position, e.erase);
    else
        text.Insert(e.position, e.text);
}

bool Same(const TextBlock& text, const std::string& bytes) {
    if (text.Size() != bytes.size()) return false;
    size_t at = 0;
    bool same = true;
    text.ForEachPiece([&](const char* data, size_t size) {
        same = same && std::memcmp(data, bytes.data() + at, size) == 0;
        at += size;
    });
    return same;
}

// The recovered text against the states the tab went through. Answers the number of keystrokes it holds,
// or -1 when it is none of them; a keystroke made but not yet reported when the kill came counts as one
// more when the text differs from the last reported state by that one small edit only.
long Match(TextBlock state, const std::vector<Edit>& edits, const std::string& recovered) {
    // The last state that matches: a key and its Backspace bring the text back to an earlier one.
    long matched = -1;
    for (size_t j = 0;; ++j) {
        if (Same(state, recovered)) matched = static_cast<long>(j);
        if (j == edits.size()) break;
        Apply(state, edits[j]);
    }
    if (matched >= 0) return matched;
    const std::string last = state.Text();
    size_t prefix = 0;
    while (prefix < last.size() && prefix < recovered.size() && last[prefix] == recovered[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < last.size() - prefix && suffix < recovered.size() - prefix &&
           last[last.size() - 1 - suffix] == recovered[recovered.size() - 1 - suffix])
        ++suffix;
    const size_t changed = std::max(last.size(), recovered.size()) - prefix - suffix;
    return changed <= 4 ? static_cast<long>(edits.size()) + 1 : -1;
}

std::string Document() {
    std::string text;
    text.reserve(kDocumentBytes + 128);
    for (long line = 1; text.size() < kDocumentBytes; ++line)
        text +=
            "[15-Dec-2026 10:00:00 UTC] PHP Notice: line " + std::to_string(line) + " — undefined index\n";
    return text;
}

int Run(const fs::path& folder, int kills) {
    fs::create_directories(folder);
    const std::string document = Document();
    WriteAll(DocumentPath(folder), document);
    const auto documentTime = fs::last_write_time(DocumentPath(folder));
    TextBlock original;
    original.SetText(document);
    std::mt19937 random(20261215);
    int recovered = 0, lost = 0, damaged = 0, written = 0;
    size_t typed = 0;
    for (int kill = 0; kill < kills; ++kill) {
        fs::remove_all(JournalPath(folder));
        for (int tab : {1, 2})
            fs::remove(RecoveredPath(folder, tab));
        std::vector<Edit> edits[3];
        Typist typist = StartTypist(folder, static_cast<unsigned>(random()));
        bool ready = false;
        if (!Read(typist, Clock::now() + std::chrono::seconds(60), edits, &ready) || !ready) {
            std::fprintf(stderr, "typing_loop: the typist did not start\n");
            return 2;
        }
        const int typingMs = std::uniform_int_distribution<int>(200, 2500)(random);
        Read(typist, Clock::now() + std::chrono::milliseconds(typingMs), edits, nullptr);
        ::kill(typist.pid, SIGKILL);
        const auto killed = Clock::now();
        int status = 0;
        waitpid(typist.pid, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "typing_loop: the typist stopped by itself; see %s\n",
                         (folder / "children.log").c_str());
            return 2;
        }
        Read(typist, Clock::now() + std::chrono::milliseconds(50), edits,
             nullptr);  // written before the kill
        close(typist.output);

        const pid_t checker = fork();
        if (checker == 0) {
            QuietChild(folder);
            execl("/proc/self/exe", "typing_loop", "--check", folder.c_str(), nullptr);
            std::_Exit(127);
        }
        waitpid(checker, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "typing_loop: the checker failed after kill %d\n", kill + 1);
            ++damaged;
            continue;
        }
        typed += edits[1].size() + edits[2].size();
        bool whole = true, late = false;
        for (int tab : {1, 2}) {
            const bool has = fs::exists(RecoveredPath(folder, tab));
            const std::string text = has ? ReadAll(RecoveredPath(folder, tab)) : std::string();
            TextBlock start;
            if (tab == 1) start.CopyFrom(original);
            const long held = has ? Match(start, edits[tab], text) : (edits[tab].empty() ? 0 : -2);
            size_t due = 0;  // keystrokes reported more than a second before the kill
            while (due < edits[tab].size() && killed - edits[tab][due].arrived > std::chrono::seconds(1))
                ++due;
            if (held == -1) {
                whole = false;
                std::fprintf(stderr, "typing_loop: kill %d: tab %d holds a text that was never typed\n",
                             kill + 1, tab);
            } else if (held == -2 ? due > 0 : held < static_cast<long>(due)) {
                late = true;
                std::fprintf(
                    stderr, "typing_loop: kill %d: tab %d lost keystrokes older than a second (%ld of %zu)\n",
                    kill + 1, tab, held, due);
            }
        }
        if (fs::file_size(DocumentPath(folder)) != document.size() ||
            fs::last_write_time(DocumentPath(folder)) != documentTime ||
            ReadAll(DocumentPath(folder)) != document) {
            ++written;
            WriteAll(DocumentPath(folder), document);
        }
        if (!whole)
            ++damaged;
        else if (late)
            ++lost;
        else
            ++recovered;
    }
    fs::remove_all(JournalPath(folder));
    std::printf("crash_loop typing: %d kills, %d recovered, %d lost beyond 1 s, %d damaged", kills, recovered,
                lost, damaged);
    if (written > 0) std::printf(", %d files written", written);
    std::printf("; %zu keystrokes typed\n", typed);
    return lost == 0 && damaged == 0 && written == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "--type" && argc == 4) || (mode == "--check" && argc == 3)) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Penwick"));
        QApplication::setApplicationName(QStringLiteral("Penwick"));
        if (mode == "--type") Type(argv[2], static_cast<unsigned>(std::stoul(argv[3])));
        return Check(argv[2]);
    }
    if (argc == 3 && mode.rfind("--", 0) != 0) return Run(argv[1], std::atoi(argv[2]));
    std::fprintf(stderr, "usage: typing_loop <folder> <kills>\n");
    return 2;
}
