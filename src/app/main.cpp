// Penwick starts with its main window; there is no command line.
#include "app/AppEnvironment.h"
#include "app/frmPenwick2.h"
#include "components/filelink/QtLinkServices.h"
#include "platform/QtPlatform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Penwick"));
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    QtPlatform platform;
    QtLinkServices links(platform);
    auto* window = new frmPenwick2(platform, AppEnvironment::FromApplication(), links.Services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->RestoreLastSession();
    // The program ends when its last window has closed, so an open Code Library outlives the main window.
    return app.exec();
}
