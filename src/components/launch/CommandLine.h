#pragma once
// What Penwick's command line asks for: help, the version, or files to open, each a local path or an
// ftp://, ftps:// or sftp:// URL. Reading it touches no file and no server.
#include "components/launch/LaunchTarget.h"

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Open, Help, Version, Error };
    Action action = Action::Open;
    bool newWindow = false;  // --new-window: a window of its own even when a Penwick runs
    std::vector<LaunchTarget> targets;
    std::string error;  // Action::Error: what is wrong, naming the argument

    // args: the arguments after the program's name. A relative path is taken from workingFolder.
    static CommandLine Parse(const std::vector<std::string>& args, const std::string& workingFolder);
    // One argument that must name a file: a URL or a path, made whole against workingFolder. Answers
    // false with why set when it cannot be opened as it stands.
    static bool ParseTarget(const std::string& argument, const std::string& workingFolder,
                            LaunchTarget& target, std::string& why);
    static std::string Usage();
};
