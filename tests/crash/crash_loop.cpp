// Kills a writer with SIGKILL at random moments and checks, after every kill, that what it was writing is
// whole: either the version before the save that was cut short or the one after, never a mixture, a
// truncation or an unreadable table.
//
//     crash_loop text <folder> <kills>       saves of a 5 MB file through TextBlock::SaveToFile
//     crash_loop snippets <folder> <kills>   snippet updates through DataEngine::Update
//
// Each writer writes generation after generation; a version's text is made from its generation number,
// so the checker can tell exactly what a whole version looks like. The summary line gives the kills, how
// many landed in the middle of a save (a temporary file was left beside the target), the versions found
// whole, the damaged ones, which must be 0, and the saves completed in all (the last generation found).
#include "components/data/DataEngine.h"
#include "components/text/TextBlock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A version's text: its generation first, then lines that name it, so that no two versions share a
// line and a mixture of two is told from both.
std::string Version(int64_t generation, size_t bytes) {
    const std::string head = "generation " + std::to_string(generation) + "\n";
    const std::string line = "a line of generation " + std::to_string(generation) + "\n";
    std::string text = head;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

int64_t GenerationOf(const std::string& text) {
    if (text.rfind("generation ", 0) != 0) return -1;
    return std::atoll(text.c_str() + 11);
}

bool IsWholeVersion(const std::string& text, size_t bytes) {
    const int64_t generation = GenerationOf(text);
    return generation >= 0 && text == Version(generation, bytes);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// --- the text writer: a page of a site, saved again and again ---

constexpr size_t kPageBytes = 5u << 20;

fs::path PagePath(const fs::path& folder) {
    return folder / "page.php";
}

[[noreturn]] void WritePages(const fs::path& folder) {
    std::string first;
    std::getline(std::ifstream(PagePath(folder)), first);
    int64_t generation = GenerationOf(first);
    TextBlock block;
    for (;;) {
        block.SetText(Version(++generation, kPageBytes));
        if (!block.SaveToFile(PagePath(folder))) {
            std::fprintf(stderr, "crash_loop: %s\n", block.LastError().c_str());
            std::_Exit(2);
        }
    }
}

void PreparePage(const fs::path& folder) {
    TextBlock block;
    block.SetText(Version(0, kPageBytes));
    block.SaveToFile(PagePath(folder));
}

int64_t PageGeneration(const fs::path& folder) {
    const std::string text = ReadAll(PagePath(folder));
    return IsWholeVersion(text, kPageBytes) ? GenerationOf(text) : -1;
}

// --- the snippet writer: one snippet's code updated again and again ---

constexpr size_t kCodeBytes = 3000;
constexpr int kSnippetId = 2;

std::string Query() {
    return "Select * From ProcedureLib Where ID = " + std::to_string(kSnippetId);
}

[[noreturn]] void WriteSnippets(const fs::path& folder) {
    DataEngine engine;
    engine.Execute(Query(), folder.string());
    int64_t generation = GenerationOf(engine.Fields().Item("CodeText").Value().Text());
    for (;;) {
        engine.Fields().Item("CodeText").SetValue(Version(++generation, kCodeBytes));
        if (!engine.Update()) std::_Exit(2);
    }
}

// The snippet's generation when the table reads back with every row it had and the snippet holds one
// whole version; -1 otherwise.
int64_t SnippetGeneration(const fs::path& folder, int32_t rows) {
    try {
        DataEngine all;
        if (!all.Execute("Select * From ProcedureLib", folder.string()) || all.RecordCount() != rows)
            return -1;
        DataEngine one;
        if (!one.Execute(Query(), folder.string()) || one.RecordCount() != 1) return -1;
        const std::string code = one.Fields().Item("CodeText").Value().Text();
        return IsWholeVersion(code, kCodeBytes) ? GenerationOf(code) : -1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "crash_loop: %s\n", failure.what());
        return -1;
    }
}

int32_t PrepareSnippets(const fs::path& folder) {
    fs::copy_file(fs::path(PENWICK_SOURCE_DIR) / "data/ProcedureLib_Old.dat", folder / "ProcedureLib.dat",
                  fs::copy_options::overwrite_existing);
    DataEngine snippet;
    snippet.Execute(Query(), folder.string());
    snippet.Fields().Item("CodeText").SetValue(Version(0, kCodeBytes));
    snippet.Update();
    DataEngine all;
    all.Execute("Select * From ProcedureLib", folder.string());
    return all.RecordCount();
}

// --- the loop ---

// Temporary files that a killed save left beside its target; removed, so each kill is counted once.
int SweepLeftovers(const fs::path& folder) {
    int found = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".saving-") != std::string::npos) {
            fs::remove(entry.path());
            ++found;
        }
    return found;
}

int Run(const std::string& kind, const fs::path& folder, int kills) {
    const char* self = "/proc/self/exe";
    fs::create_directories(folder);
    int32_t rows = 0;
    if (kind == "snippets")
        rows = PrepareSnippets(folder);
    else
        PreparePage(folder);
    auto generation = [&] {
        return kind == "text" ? PageGeneration(folder) : SnippetGeneration(folder, rows);
    };
    int64_t reached = 0;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMs(5, kind == "text" ? 500 : 100);
    int midSave = 0, damaged = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t writer = fork();
        if (writer == 0) {
            execl(self, self, ("--write-" + kind).c_str(), folder.c_str(), nullptr);
            std::_Exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "crash_loop: the writer stopped by itself\n");
            return 2;
        }
        midSave += SweepLeftovers(folder) > 0;
        const int64_t found = generation();
        reached = std::max(reached, found);
        if (found < 0) {
            ++damaged;
            std::fprintf(stderr, "crash_loop: damaged after kill %d\n", kill + 1);
            if (kind == "snippets")
                rows = PrepareSnippets(folder);
            else
                PreparePage(folder);
        }
    }
    std::printf("crash_loop %s: %d kills, %d in the middle of a save, %d whole, %d damaged; %lld saves "
                "completed\n",
                kind.c_str(), kills, midSave, kills - damaged, damaged, static_cast<long long>(reached));
    return damaged == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--write-text" && argc == 3) WritePages(argv[2]);
    if (mode == "--write-snippets" && argc == 3) WriteSnippets(argv[2]);
    if ((mode == "text" || mode == "snippets") && argc == 4) return Run(mode, argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: crash_loop text|snippets <folder> <kills>\n");
    return 2;
}
