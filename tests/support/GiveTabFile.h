#pragma once
// Names a local file as tab n's file and shows its text, as opening it does, without the dialogs of an
// open: for the window tests and benchmarks that need tabs holding files. Answers whether the file was
// read.
#include "app/frmPenwick2.h"
#include "components/remote/FileInfo.h"

#include <cstdint>
#include <string>

inline bool GiveTabFile(frmPenwick2& window, int32_t n, const std::string& path) {
    TabDocument& record = window.Tabs().Document(n);
    FileInfo info;
    info.SetFullPath(path);
    record.File()->SetFileInfo(info);
    const bool read = record.Text()->Content().LoadFromFile(path);
    record.Text()->View()->Bind(&record.Text()->Content(), 0, "");
    record.Discard();
    window.SwitchToTab(n);
    return read;
}
