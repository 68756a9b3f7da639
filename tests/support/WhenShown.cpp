/*
 * Polls the application's top-level windows every 10 ms from a timer, so that a callback can run
 * inside the event loop of a window that blocks its caller. Each function must be called before
 * that loop starts, and its timer goes on polling until a matching window is visible.
 */
#include "WhenShown.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

void WhenShown(const QString& name, std::function<void(QDialog*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible() || dialog->objectName() != name) continue;
            poll->deleteLater();
            // act may run an event loop of its own, where a running timer would fire and act
            // twice.
            poll->stop();
            act(dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << name.toStdString() << " is still open";
                dialog->reject();
            }
            return;
        }
    });
    poll->start(10);
}

void WhenProgressShows(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "transferProgress" || !w->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            act(w);
            return;
        }
    });
    poll->start(10);
}
