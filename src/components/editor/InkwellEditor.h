#pragma once
// The QScintilla editor inside the Inkwell. It says when it has handled an event, so that the edits the
// event made are announced at once, after they are complete.
#include <Qsci/qsciscintilla.h>

class InkwellEditor : public QsciScintilla {
    Q_OBJECT
public:
    using QsciScintilla::QsciScintilla;

signals:
    void EventHandled();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
};
