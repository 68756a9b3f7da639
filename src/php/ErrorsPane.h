#pragma once
// The Errors pane under the editor: the entries of the current tab's file in the error_log of its folder
// after the rows of the last syntax check, with marks in the margin; kept live by a watch on the log while
// the pane is open (F5 reads it again).
#include "php/ErrorLogWatch.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class FileLink;
class Inkwell;
class Platform;
class QString;
class QWidget;
class TabDocument;
class TabSet;
class TextBlock;

class ErrorsPane {
public:
    struct Parts {
        Platform* platform = nullptr;
        QWidget* window = nullptr;  // what its messages and progress windows belong to
        Inkwell* editor = nullptr;
        TabSet* tabs = nullptr;
        std::function<std::shared_ptr<FileLink>()> newLink;  // a server's log is read over a link of its own
    };
    // Answers the editor's requests for the pane's rows and follows its pane opening and closing.
    explicit ErrorsPane(Parts parts);
    ErrorsPane(const ErrorsPane&) = delete;
    ErrorsPane& operator=(const ErrorsPane&) = delete;

    // The pane's rows, when the editor asks for the caption "Errors".
    void FillContent(QString& caption, TextBlock& content);
    // Reads what the log gained and adds its rows; a log whose last read failed is read whole again.
    void Refresh();
    // Tools > Errors Pane (F8).
    void ShowOrHide();
    ErrorLogWatch& Watch() { return mWatch; }

private:
    int32_t CurrentTab() const;
    TabDocument& CurrentDocument() const;
    void MarkRows(const ErrorPaneReport& report);
    void ShowReport(const ErrorPaneReport& report, bool allNew);

    Parts mParts;
    ErrorLogWatch mWatch;
    QObject mConnections;  // the editor's signals reach the pane only while it is there
};
