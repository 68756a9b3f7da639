#pragma once
// Names a local file as tab n's file and shows its text, as opening it does, without the dialogs of an
// open: for the window tests and benchmarks that need tabs holding files. Answers whether the file was
// read.
#include "app/frmPenwick2.h"
#include "components/remote/FileInfo.h"

#include <cstdint>
#include <string>

inline bool GiveTabFile(frmPenwick2& window, int32_t n, const std::string& path) {
    TabRecord& record = window.Tab(n);
    FileInfo info;
    info.SetFullPath(path);
    record.File->SetFileInfo(info);
    const bool read = record.Document->Content().LoadFromFile(path);
    record.Document->View()->Bind(&record.Document->Content(), 0, "");
    record.Modified = No;
    window.SwitchToTab(n);
    return read;
}
