/*
 * Runs a virtual X display with a window manager on it, then drives and inspects the windows there
 * by starting small X programs and reading their output. The constructor asks for the programs,
 * makes the home folder, sets the environment, starts Xvfb and then openbox; the order matters
 * because a child takes the environment as it stands when it starts. From then on a window is
 * known by the id xdotool printed, handed as a string from one call to the next. Anything that
 * takes time is polled through WaitUntil.
 */
#include "Desktop.h"

#include "components/base/Failure.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kOpenbox = "/usr/bin/openbox";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kXprop = "/usr/bin/xprop";
const char* const kXwininfo = "/usr/bin/xwininfo";
const char* const kImport = "/usr/bin/import";
const char* const kXwd = "/usr/bin/xwd";

// Empty lines are dropped, so a program that printed nothing gives an empty list: "a\n\nb\n" gives
// "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// create_directories leaves the mode to the umask, so it is set afterwards. XDG wants the runtime
// folder open to its owner alone. Folders made on the way, such as .local, keep the default mode.
void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
}

// P6 PPM as ImageMagick writes it: "P6\n<width> <height>\n<max>\n" then the pixels.
Picture ReadPpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int max = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> max;
    // One whitespace byte ends the header; past it, tellg() is the offset of the first pixel. For
    // "P6\n4 2\n255\n" that is 3 + 4 + 4 = 11.
    in.get();
    // With a maximum of 255 each colour takes one byte, as Find expects. A header that cannot be
    // read leaves max at 0 and is refused here too.
    if (magic != "P6" || max != 255) throw Failure("Not a picture ImageMagick wrote: " + magic);
    picture.rgb = bytes.substr(static_cast<size_t>(in.tellg()));
    if (picture.rgb.size() < static_cast<size_t>(picture.width) * picture.height * 3)
        throw Failure("A picture of the screen came out short.");
    return picture;
}
}  // namespace

// The question is put once more after the deadline, so done runs at least once even with no
// timeout, and a change during the last sleep still counts. A slow done can make the wait longer
// than timeout.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The box is clipped to the picture: x = -5 with width 20 searches columns 0 to 14. An empty box
// finds nothing.
Picture::Spot Picture::Find(const std::function<bool(int, int, int)>& test, const WindowBox& within) const {
    for (int y = std::max(0, within.y); y < std::min(height, within.y + within.height); ++y)
        for (int x = std::max(0, within.x); x < std::min(width, within.x + within.width); ++x) {
            // In a picture 1280 wide, pixel (10, 2) starts at byte (2 * 1280 + 10) * 3 = 7710.
            // Read as unsigned, since a plain char may turn 255 into -1.
            const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
            if (test(p[0], p[1], p[2])) return {x, y};
        }
    return {};
}

Desktop::Desktop(const std::string& purpose) : mDisplay(purpose) {
    for (const char* program : {kXvfb, kOpenbox, kXdotool, kXprop, kXwininfo, kXwd})
        RequireProgram(program, "xvfb, openbox, xdotool or x11-utils (scripts/setup.sh)");
    RequireProgram(kImport, "imagemagick");
    mHome = PathOf("home");
    mConfig = mHome + "/.config";
    for (const std::string& folder :
         {mHome, mConfig, mHome + "/.local/share", mHome + "/.cache", PathOf("run")})
        MakeFolder(folder);
    // Settings, known hosts and saved sites are this test's own; no keychain service is there to ask.
    setenv("HOME", mHome.c_str(), 1);
    // These override the places derived from HOME, so a value inherited from the caller would lead
    // to the user's own settings.
    setenv("XDG_CONFIG_HOME", mConfig.c_str(), 1);
    setenv("XDG_DATA_HOME", (mHome + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (mHome + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", PathOf("run").c_str(), 1);
    // An address where nobody listens is firmer than none: without the variable, D-Bus libraries
    // may look for a bus elsewhere or launch one.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + PathOf("run/no-bus")).c_str(), 1);
    // The real platform of the display, whatever the caller's environment chose for its own tests.
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR"})
        unsetenv(name);
    // The display comes first because openbox finds it through DISPLAY, which StartDisplay sets.
    StartDisplay();
    StartWindowManager();
}

// The window manager goes first, while the display it is connected to still runs. The environment
// keeps the constructor's values.
Desktop::~Desktop() {
    mWindowManager.Stop();
    mDisplay.Stop();
}

void Desktop::StartDisplay() {
    // -displayfd: Xvfb takes the first free display number and writes it to its output once it serves.
    mDisplay.Start({kXvfb, "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    // The number stands on a line of its own: "99" becomes ":99". Other output is passed over.
    const bool started = WaitUntil([&] {
        for (const std::string& line : Lines(ReadWholeFile(PathOf("server.out"))))
            if (AllDigits(line)) mDisplayName = ":" + line;
        return !mDisplayName.empty();
    });
    if (!started) throw Failure("Xvfb did not start.\n" + mDisplay.Logs());
    setenv("DISPLAY", mDisplayName.c_str(), 1);
}

void Desktop::StartWindowManager() {
    mWindowManager = Subprocess({kOpenbox, "--sm-disable"}, PathOf("openbox.log"));
    // A window manager announces itself on the root window once it manages windows.
    const bool managing = WaitUntil([] {
        return Subprocess::Run({kXprop, "-root", "_NET_SUPPORTING_WM_CHECK"}, {}, 5000)
                   .output.find("window id") != std::string::npos;
    });
    if (!managing) throw Failure("openbox did not start.\n" + ReadWholeFile(PathOf("openbox.log")));
}

SubprocessResult Desktop::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{kXdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Subprocess::Run(argv, {}, 20000);
}

// No match is an empty list, not an error: the exit code is not looked at.
std::vector<std::string> Desktop::Windows(const std::string& titleRegex) const {
    std::vector<std::string> ids;
    for (const std::string& line : Lines(Xdotool({"search", "--onlyvisible", "--name", titleRegex}).output))
        if (AllDigits(line)) ids.push_back(line);
    return ids;
}

std::string Desktop::WaitForWindow(const std::string& titleRegex,
                                   const std::function<bool(const std::string&)>& accept,
                                   std::chrono::milliseconds timeout) const {
    std::string found;
    WaitUntil(
        [&] {
            // There is no break, so of several windows that pass, the last one listed is taken.
            // accept may be asked about the same window in many rounds.
            for (const std::string& id : Windows(titleRegex))
                if (!accept || accept(id)) found = id;
            return !found.empty();
        },
        timeout);
    if (found.empty())
        throw Failure("No window titled /" + titleRegex +
                      "/ came; the screen: " + SaveScreenshot("no-window"));
    return found;
}

std::string Desktop::WaitForWindowOf(int pid, const std::string& titleRegex,
                                     std::chrono::milliseconds timeout) const {
    return WaitForWindow(
        titleRegex,
        [&](const std::string& window) {
            // xdotool reads the process id from a property the program itself sets; a window
            // without one never matches.
            const std::vector<std::string> owner = Lines(Xdotool({"getwindowpid", window}).output);
            return !owner.empty() && owner.front() == std::to_string(pid);
        },
        timeout);
}

// A destroyed window has no map state to report, so it counts as not shown, just like an unmapped
// one. WaitUntilGone relies on this.
bool Desktop::Shown(const std::string& window) const {
    return Subprocess::Run({kXwininfo, "-id", window}, {}, 5000).output.find("IsViewable") !=
           std::string::npos;
}

bool Desktop::WaitUntilGone(const std::string& window, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return !Shown(window); }, timeout);
}

std::string Desktop::Title(const std::string& window) const {
    std::string name = Xdotool({"getwindowname", window}).output;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

std::string Desktop::Role(const std::string& window) const {
    // WM_WINDOW_ROLE(STRING) = "transferProgress"
    const std::string text = Subprocess::Run({kXprop, "-id", window, "WM_WINDOW_ROLE"}, {}, 5000).output;
    // From the first quote to the last, so a quote inside the role stays. An absent property
    // prints no quotes and gives "".
    const size_t open = text.find('"'), close = text.rfind('"');
    return open == std::string::npos || close <= open ? std::string()
                                                      : text.substr(open + 1, close - open - 1);
}

// Reads lines such as "WIDTH=800" and ignores other keys. A window that cannot be asked leaves the
// box at zeros.
WindowBox Desktop::Box(const std::string& window) const {
    WindowBox box;
    for (const std::string& line : Lines(Xdotool({"getwindowgeometry", "--shell", window}).output)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X") box.x = value;
        if (key == "Y") box.y = value;
        if (key == "WIDTH") box.width = value;
        if (key == "HEIGHT") box.height = value;
    }
    return box;
}

std::string Desktop::ActiveWindow() const {
    const std::vector<std::string> lines = Lines(Xdotool({"getactivewindow"}).output);
    return lines.empty() ? std::string() : lines.front();
}

void Desktop::Activate(const std::string& window) const {
    // Keys go to whichever window has the keyboard, so a failure here must stop the test before it
    // types into another.
    const SubprocessResult result = Xdotool({"windowactivate", "--sync", window});
    if (result.exitCode != 0)
        throw Failure("The window " + window + " could not be given the keyboard: " + result.output);
}

void Desktop::Type(const std::string& text, int delayMs) const {
    // The "--" lets text that begins with a dash be typed instead of read as an option.
    Xdotool({"type", "--delay", std::to_string(delayMs), "--", text});
}

void Desktop::Key(const std::string& keys, int delayMs) const {
    std::vector<std::string> arguments{"key", "--delay", std::to_string(delayMs), "--"};
    // Each key is an argument of its own: "ctrl+s Return" becomes two, and the combination stays
    // whole.
    for (const std::string& key : Words(keys))
        arguments.push_back(key);
    Xdotool(arguments);
}

void Desktop::Click(const std::string& window, int x, int y) const {
    // One xdotool run does all three steps; the pause lets the program notice the pointer before
    // the press.
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "sleep", "0.1", "click",
             "1"});
}

Picture Desktop::Capture(const std::string& window) const {
    // Each capture overwrites this file; the Picture holds its own copy of the pixels, so earlier
    // ones stay valid.
    const std::string path = PathOf("capture.ppm");
    // Depth 8 gives the maximum of 255 that ReadPpm insists on.
    const SubprocessResult result =
        Subprocess::Run({kImport, "-window", window, "-depth", "8", "ppm:" + path}, {}, 20000);
    if (result.exitCode != 0) throw Failure("import could not take a picture: " + result.output);
    return ReadPpm(ReadWholeFile(path));
}

std::string Desktop::Dump(const std::string& window) const {
    const SubprocessResult result = Subprocess::Run({kXwd, "-silent", "-id", window}, {}, 20000);
    if (result.exitCode != 0) throw Failure("xwd could not dump the window " + window + ": " + result.output);
    return result.output;
}

std::string Desktop::SaveScreenshot(const std::string& name) const {
    // Saved outside the desktop's own folder, so that the picture outlives the object. The same
    // name replaces the earlier picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("penwick-e2e-" + name + ".png")).string();
    Subprocess::Run({kImport, "-window", "root", path}, {}, 20000);
    return path;
}
