#pragma once
// The About box: title, version and a one-line description. Enter and Escape close it.
#include "platform/Twips.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    static QString VersionText();
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* picIcon = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    int Px(int twips) const { return TwipsToPixels(*this, static_cast<float>(twips)); }
};
