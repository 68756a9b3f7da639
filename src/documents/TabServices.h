#pragma once
// What every tab's document shares with the others of the window: the platform its questions go
// through, the editor's documents and styles, the journal of unsaved text and the editor widget.
#include <functional>
#include <memory>

class CodeContainers;
class DocumentEditor;
class FileLink;
class JournalBook;
class Platform;
class QWidget;
class StyleSheet;

struct TabServices {
    Platform* platform = nullptr;
    QWidget* window = nullptr;  // what the questions and messages belong to
    CodeContainers* containers = nullptr;
    StyleSheet* styles = nullptr;
    JournalBook* journal = nullptr;  // none when unsaved text cannot be kept
    DocumentEditor* editor = nullptr;
    std::function<std::shared_ptr<FileLink>()> newLink;
};
