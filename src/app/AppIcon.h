#pragma once
#include <QIcon>

// The program's icon, drawn rather than shipped: a quill nib on an ink-blue tile.
class AppIcon {
public:
    static QIcon Make();
    static QPixmap Pixmap(int size);
};
