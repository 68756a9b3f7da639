#pragma once
// The state of one tab. Yes/no members are 16-bit with yes = -1, as the rest of the program stores them.
#include "components/filelink/FileLink.h"
#include "components/journal/TabJournal.h"
#include "components/model/EditDocument.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/text/TextBlock.h"
#include "documents/DiskWatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int16_t Yes = -1;
constexpr int16_t No = 0;

struct TabRecord {
    int16_t Modified = No;
    int16_t Created = 0;
    int16_t Spare = 0;
    std::array<int32_t, 4> ViewState{0, 0, 0, 0};
    std::shared_ptr<FileLink> File;
    std::shared_ptr<EditDocument> Document;
    int16_t ViewFlag = No;
    // The Errors pane's report of the tab's file, kept up to date while the pane is open.
    std::shared_ptr<struct ErrorPaneReport> ErrorReport;
    // The journal of the tab's unsaved text, from its first change until it is saved or its changes are
    // discarded; none while the tab is unchanged or when there is no journal.
    std::shared_ptr<TabJournal> Journal;
    // What the status bar adds when the tab is shown (a recovered tab whose file changed since).
    std::string Notice;
    // What became of the tab's local file on disk that the tab said and the user has not settled yet.
    DiskWatch Disk;
    // What the syntax check of the last save found: rows at the top of the Errors pane.
    std::vector<ErrorRow> SyntaxErrors;
};
