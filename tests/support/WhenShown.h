#pragma once
// Acts on a modal dialog once its loop has shown it: the test script of a dialog that blocks the caller.
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Runs act on the dialog called name once it is shown; a dialog that act leaves open fails the test and
// is closed, so a broken dialog never hangs the run.
void WhenShown(const QString& name, std::function<void(QDialog*)> act);

// Runs act on the progress window of a long piece of work once it shows; it may stay open after act.
void WhenProgressShows(std::function<void(QWidget*)> act);
