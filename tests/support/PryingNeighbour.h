#pragma once
// Another local user (nobody) who pries into a folder: a forked process that drops to nobody, watches the
// folder and every folder made in it with inotify, and opens every file the moment it appears there,
// keeping the descriptor. Whatever such a file holds later, the descriptor still reads it, even once the
// file's mode or name has changed. Needs root (to become nobody) and a folder nobody can reach.
#include <sys/types.h>

#include <string>

class PryingNeighbour {
public:
    explicit PryingNeighbour(const std::string& folder);
    ~PryingNeighbour();
    PryingNeighbour(const PryingNeighbour&) = delete;
    PryingNeighbour& operator=(const PryingNeighbour&) = delete;

    // Whether the neighbour watches the folder; false when it could not become nobody or reach the folder.
    bool Watching() const { return mWatching; }
    // Stops watching, then reads every file it opened, from its start, through the kept descriptors: all
    // the bytes it got.
    std::string Stop();

private:
    pid_t mChild = -1;
    int mStop = -1, mResult = -1;
    bool mWatching = false;
};
