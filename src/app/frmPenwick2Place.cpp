// The window's size, place and maximised state, and the width of the editor's Errors pane, kept from one
// run to the next in the settings ("Window" group).
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("Window");

// Whether enough of the window's top (where its title bar is grabbed) lies on one of the screens now
// attached: a place saved on a screen since unplugged would put the window out of reach.
bool ReachableOnSomeScreen(const QRect& window) {
    const QRect top(window.topLeft(), QSize(window.width(), std::min(window.height(), 40)));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = top & screen->availableGeometry();
        if (seen.width() >= std::min(top.width(), 100) && seen.height() >= std::min(top.height(), 20))
            return true;
    }
    return false;
}
}  // namespace

void frmPenwick2::RestoreWindowPlace() {
    if (!mEnvironment.settings) return;
    const auto settings = mEnvironment.settings->Open();
    settings->beginGroup(kGroup);
    const QRect place = settings->value(QStringLiteral("Geometry")).toRect();
    if (place.width() > 0 && place.height() > 0) {
        mPlaceRestored = true;
        // A size from a larger screen than any attached now is cut to fit.
        QSize size = place.size();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        if (ReachableOnSomeScreen(place))
            setGeometry(QRect(place.topLeft(), size));
        else
            resize(size);
    }
    if (settings->value(QStringLiteral("Maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    mInkwell->SetErrorsPaneWidth(settings->value(QStringLiteral("ErrorsPaneWidth"), 0).toInt());
}

void frmPenwick2::SaveWindowPlace() {
    if (!mEnvironment.settings) return;
    const auto settings = mEnvironment.settings->Open();
    settings->beginGroup(kGroup);
    // A maximised window keeps the size it comes back to.
    const bool maximized = isMaximized();
    settings->setValue(QStringLiteral("Geometry"), maximized ? normalGeometry() : geometry());
    settings->setValue(QStringLiteral("Maximized"), maximized);
    settings->setValue(QStringLiteral("ErrorsPaneWidth"), mInkwell->ErrorsPaneWidth());
}
